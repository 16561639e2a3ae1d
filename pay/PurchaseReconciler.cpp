#include "pay/PurchaseReconciler.h"

#include "engine/Debug.h"
#include "engine/Time.h"
#include "net/ChargeWebviewCommitRequest.h"
#include "net/ChargeWebviewCommitResponse.h"
#include "net/ChargeMallResponse.h"
#include "pay/FunctionDefine.h"
#include "pay/PayCenterResponse.h"
#include "pay/QueryOrderRequest.h"
#include "pay/QueryOrderResponse.h"
#include "pay/OrderAnswer.h"
#include "pay/QueryOrderState.h"

namespace NetWorkPayC {

namespace {

// The pack a journal entry pays for, as the success handler expects it.
NetWork::ChargeMallResponse::Commodity PackOf(const PurchaseEntry& e) {
  NetWork::ChargeMallResponse::Commodity c;
  c.id = e.pack;
  c.amount = e.amount;
  c.posision = e.coins;
  c.extra_items = std::map<std::string, double>{{"2", static_cast<double>(e.coins)}};
  c.productId = std::to_string(e.pack);
  return c;
}

}  // namespace

void PurchaseReconciler::Start() {
  ReconcileAll(true);
  announceWhenSettled_ = true;
}

void PurchaseReconciler::OnApplicationPause(bool paused) {
  if (!paused) ReconcileAll();
}

void PurchaseReconciler::OnApplicationFocus(bool focused) {
  if (focused) ReconcileAll();
}

void PurchaseReconciler::Update() {
  if (announceWhenSettled_ && inFlight_.empty()) {
    announceWhenSettled_ = false;
    Engine::Debug::Log("{0}", StartSettled);
  }
  sinceLook_ += Engine::Time::unscaledDeltaTime();
  if (sinceLook_ < lookEvery) return;
  sinceLook_ = 0;
  CheckDue();
}

void PurchaseReconciler::ReconcileAll(bool atStart) {
  int64_t now = PurchaseJournal::Now();
  if (!atStart && now - lastSweep_ < 5) return;
  lastSweep_ = now;
  for (const auto& e : PurchaseJournal::Entries())
    if (e.state == PurchaseState::Pending && now - e.created < PurchaseJournal::kStaleAfterSeconds) Check(e, atStart);
}

void PurchaseReconciler::CheckDue() {
  int64_t now = PurchaseJournal::Now();
  // A check that never got an answer is given up on, and its order waits longer for the next.
  for (auto it = inFlight_.begin(); it != inFlight_.end();) {
    if (now - it->second >= answerWithinSeconds) {
      Engine::Debug::LogWarning("PurchaseReconciler: no answer about order {0}; asking again later", it->first);
      std::string key = it->first;
      it = inFlight_.erase(it);
      PurchaseJournal::NoteUnsettled(key);
    } else {
      ++it;
    }
  }
  for (const auto& e : PurchaseJournal::Due(now)) Check(e, false);
}

void PurchaseReconciler::Check(const PurchaseEntry& e, bool atStart) {
  const std::string key = e.Key();
  if (inFlight_.count(key)) return;
  // The backend takes a commit as the end of its checkout: while the page may still be open (its
  // flow has not asked yet), only the payment centre's plain query is safe to send.
  if (!e.payCenter && !e.confirmationSent && !atStart) return;
  // A backend order is named by the backend's answer; without one there is nothing to commit.
  if (!e.payCenter && e.order_no.empty()) return;
  inFlight_[key] = PurchaseJournal::Now();
  Engine::Ref<PurchaseReconciler> self(this);
  if (e.payCenter) {
    auto onAnswer = [self, key, orderNo = e.order_no, appId = e.app_order_id](const std::string& text) {
      OrderAnswer answer = OrderAnswer::OfQuery(text, orderNo, appId);
      // The number a lost launch answer never brought, now known.
      if (orderNo.empty() && !answer.order_no.empty()) PurchaseJournal::NoteOrderNo(appId, answer.order_no);
      if (auto* me = self.get()) me->Settle(key, answer);
    };
    std::shared_ptr<PayCenterRequest> request;
    if (!e.order_no.empty()) {
      request = std::make_shared<QueryOrderRequest>(e.order_no, onAnswer);
    } else {
      // The launch's answer never arrived (a card may have been charged all the same): the
      // same query, by our own order id. A payment centre that does not know it says so, and
      // the order stays pending, listed for support.
      request = std::make_shared<QueryOrderByAppIdRequest>(e.app_order_id, onAnswer);
    }
    // One try here: the next comes from the journal's own, growing waits.
    request->repeat = 1;
    request->OnNoAnswer = [self, key] {
      if (auto* me = self.get()) me->Settle(key, OrderAnswer{});
    };
    request->Get();
  } else {
    auto request = std::make_shared<NetWork::ChargeWebviewCommitRequest>(
        e.order_no, e.endUrl, "", [self, key, orderId = e.order_no](std::shared_ptr<NetWork::Response> resp) {
          if (auto* me = self.get()) me->Settle(key, OrderAnswer::OfCommit(resp, orderId));
        });
    request->repeat = 1;
    request->Post();
  }
}

void PurchaseReconciler::Settle(const std::string& key, const OrderAnswer& answer) {
  inFlight_.erase(key);
  auto entry = PurchaseJournal::Find(key);
  if (!entry || entry->state != PurchaseState::Pending) return;  // settled meanwhile by its own flow
  switch (answer.verdict) {
    case OrderVerdict::Paid:
      if (auto fd = FunctionDefine::Instance) {
        Engine::Debug::Log("PurchaseReconciler: order {0} was paid; crediting {1} coins", key, entry->coins);
        fd->OnChargeSucc(PackOf(*entry), key);
      }
      break;
    case OrderVerdict::Ended:
      PurchaseJournal::MarkFailed(key);
      break;
    case OrderVerdict::Open:
    case OrderVerdict::Unknown:
      if (!answer.why.empty()) Engine::Debug::Log("PurchaseReconciler: order {0} is still pending: {1}", key, answer.why);
      PurchaseJournal::NoteUnsettled(key);
      break;
  }
}

}  // namespace NetWorkPayC
