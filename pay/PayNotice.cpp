/*
 * Tells the player how a payment step ended and records it in the purchase journal. Settle
 * switches on the verdict, updates the journal before any toast, and then raises the charge
 * failure callback unless the order is paid. NoAnswer sends an empty answer down the same path, so
 * silence is handled like an answer that says nothing.
 */
#include "pay/PayNotice.h"

#include <fmt/format.h>

#include "game/managers/GameManager.h"
#include "net/DebugLog.h"
#include "net/HelperFuncs.h"
#include "pay/FunctionDefine.h"
#include "pay/PurchaseJournal.h"
#include "pay/QueryOrderState.h"

namespace NetWorkPayC {

namespace {

void Toast(const std::string& text, float seconds, Engine::Color background) {
  auto* gm = Korvane::Managers::GameManager::InstanceIfAny();
  auto* ui = gm ? gm->GetUIManager() : nullptr;
  // Without a game or UI manager the toast is dropped quietly; the journal and the callback do not
  // depend on it.
  if (ui) ui->ShowToast(text, seconds, background);
}

void ChargeFailed(const NetWork::ChargeMallResponse::Commodity& pack, const OrderAnswer& answer) {
  if (auto fd = FunctionDefine::Instance) fd->OnChargeFailed(pack, answer.errorCode, answer.errorMsg);
}

}  // namespace

void PayNotice::ShowFailed(const std::string& toast) {
  NetWork::HelperFuncs::ShowNotification(Failed);
  // A deep red strip: white text on it reads at better than 4.5:1.
  Toast(toast, ToastSeconds, Engine::Color(0.70f, 0.08f, 0.12f, 1));
}

void PayNotice::ShowUnconfirmed(const std::string& toast) {
  // The log notice is the same as for a failure; only the toast tells the two apart.
  NetWork::HelperFuncs::ShowNotification(Failed);
  // Not a failure: a deep blue strip, shown long enough to read.
  Toast(toast, LongToastSeconds, Engine::Color(0.10f, 0.16f, 0.42f, 1));
}

bool PayNotice::Settle(const OrderAnswer& answer, const NetWork::ChargeMallResponse::Commodity& pack,
                       const std::string& journalKey) {
  switch (answer.verdict) {
    case OrderVerdict::Paid:
      // Returns before the journal is touched, so the entry stays as it was until the caller
      // credits it.
      return true;
    case OrderVerdict::Ended:
      // MarkFailed changes only pending entries, so a late answer cannot undo an order already
      // credited.
      PurchaseJournal::MarkFailed(journalKey);
      // An empty status compares unequal to any number, so it would get the general failure text.
      // Failed and refunded orders get that text too.
      ShowFailed(answer.status == static_cast<int>(QueryOrderState::PayCancel) ? CancelledToast : FailedToast);
      break;
    case OrderVerdict::Open:
      // The order stays pending and its next check moves back: the wait doubles with each check up
      // to a limit, so the third waits four times the first unless capped.
      PurchaseJournal::NoteUnsettled(journalKey);
      NetWork::DebugLog::Log(fmt::format("{0}ConfirmResult: status={1} error_code={2} tips_msg={3}</color>",
                                         NetWork::DebugLog::DepositError, answer.status.value_or(-1),
                                         answer.errorCode ? std::to_string(*answer.errorCode) : std::string(),
                                         answer.errorMsg));
      ShowFailed(NotCompletedToast);
      break;
    case OrderVerdict::Unknown:
      PurchaseJournal::NoteUnsettled(journalKey);
      NetWork::DebugLog::LogWarning("PayNotice: nothing is known yet of order " + journalKey + ": " + answer.why);
      ShowUnconfirmed();
      break;
  }
  ChargeFailed(pack, answer);
  return false;
}

void PayNotice::NoAnswer(const NetWork::ChargeMallResponse::Commodity& pack, const std::string& journalKey) {
  // The default verdict is Unknown and the error code is empty, which leads Settle to its last
  // case.
  OrderAnswer none;
  none.why = "the payment server did not answer";
  Settle(none, pack, journalKey);
}

}  // namespace NetWorkPayC
