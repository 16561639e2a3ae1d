/*
 * Takes a coin purchase from the press of a channel button to a paid order. OnCharge branches on
 * the channel and on IsPayCenter: the backend route goes through BackendCharge and
 * OnBackendAnswer, the payment centre route through LaunchPayC and OnLaunchAnswer, and both can
 * end in OpenCheckout. ConfirmCommit queries an order that needs no page and raises the success
 * callbacks once it is settled. PurchaseJournal is written along the way, so an order without a
 * clear outcome stays on record. Requests outlive the panel, so their callbacks hold a Ref to it,
 * and shows_ tells them whether it still shows the same purchase.
 */
#include "pay/DepositInfoUI.h"

#include "pay/PurchaseJournal.h"

#include <fmt/format.h>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "net/ChargeCreateRequest.h"
#include "net/HttpManager.h"
#include "net/DebugLog.h"
#include "net/HelperFuncs.h"
#include "pay/ContactUsUI.h"
#include "pay/CreditCardUI.h"
#include "pay/FunctionDefine.h"
#include "pay/LaunchCashAppRequest.h"
#include "pay/LaunchCashAppResponse.h"
#include "pay/LaunchPaypalRequest.h"
#include "pay/LaunchPaypalResponse.h"
#include "pay/OrderAnswer.h"
#include "pay/PayCenterManager.h"
#include "pay/PayNotice.h"
#include "pay/QueryOrderRequest.h"
#include "pay/WaittingUI.h"
#include "pay/WebViewCanvas.h"
#include "pay/WebViewParams.h"
#include "ui/PanelEffects.h"

namespace NetWorkPayC {

using NetWork::DebugLog;
using NetWork::DepositChargeData;

namespace {

// Looks a component up by its path below `from`. A path the layout lacks gives null instead of
// failing, which is why the users of these fields test them first.
template <class T>
T* At(Engine::Component& from, const char* path) {
  Engine::Transform* t = from.transform().Find(path);
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// Read again at every press, so newly applied settings decide the route of the next charge.
// Without a FunctionDefine instance the answer is false and charges go to the backend.
bool IsPayCenter() {
  auto fd = FunctionDefine::Instance;
  return fd && fd->isPayCenter;
}

// Hands the order's page to the web checkout; false when the scene has none.
bool OpenCheckout(const DepositInfoUI::Commodity& commodity, const WebViewParams& page) {
  auto checkout = WebViewCanvas::Instance;
  if (!checkout) return false;
  checkout->Show(commodity, page);
  return true;
}

}  // namespace

// The lookups must come before the wiring loop, because that loop renames the channel buttons and
// the paths use the names from the layout.
void DepositInfoUI::_Awake() {
  text_amount = At<Engine::Text>(*this, "No_Main/Info/Amount/Value");
  OnPaypal = At<Engine::Button>(*this, "No_Main/Info/Channels/OnPaypal");
  OnCredit = At<Engine::Button>(*this, "No_Main/Info/Channels/OnCredit");
  OnCashApp = At<Engine::Button>(*this, "No_Main/Info/Channels/OnCashApp");
  closeBtn = At<Engine::Button>(*this, "No_Main/OnClose");
  contactUsBtn = At<Engine::Button>(*this, "No_Main/Contact/Button");
  backdrop_ = GetComponent<Engine::CanvasGroup>();
  card_ = At<Korvane::Managers::UIDialog>(*this, "No_Main");

  // The listeners below can outlive the panel, so they hold this Ref and test it at each call
  // instead of keeping a bare `this`.
  Engine::Ref<DepositInfoUI> self(this);
  for (auto [button, key] : {std::pair{OnPaypal.get(), channel_key_paypal},
                             {OnCredit.get(), channel_key_credit_card},
                             {OnCashApp.get(), channel_key_cash_app}}) {
    if (!button) continue;
    button->gameObject().name = key;
    // A named copy for the lambda to capture: before C++20 a structured binding such as `key`
    // cannot be captured.
    std::string channel = key;
    button->onClick.AddListener([self, channel] {
      if (auto* p = self.get()) p->OnCharge(channel);
    });
  }
  // Listeners already on the button are dropped first, so a press runs just the one added here.
  // The contact button below is treated the same way.
  if (auto* b = closeBtn.get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self] {
      if (auto* p = self.get()) p->CloseUI();
    });
  }
  if (auto* b = contactUsBtn.get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([] { SendServiceEmail(); });
  }
  // A player who stops waiting for a charge leaves the panel; the order stays pending.
  for (const std::string& cell : {std::string(WaitName), std::string("PayC_") + WaitName})
    WaittingUI::wayOuts[cell] = [self] {
      if (auto* p = self.get()) p->CloseUI();
    };
  // A paid checkout closes the panel that started it.
  for (const char* key : {channel_key_paypal, channel_key_cash_app})
    WebViewCanvas::starterClosers[key] = [] {
      if (auto panel = Instance) panel->CloseUI();
    };
  // Hidden directly rather than through ClosePanel, so the panel starts out of sight without
  // playing the closing effect.
  shown_ = false;
  gameObject().SetActive(false);
}

void DepositInfoUI::Show(const Commodity& _commodity) {
  commodity = _commodity;
  // Counted even when the panel is open already. A launch remembers the count it started from: one
  // sent at 3 whose answer comes after another Show finds 4 and opens no page. The two checkout
  // counters move along with it for the channels that use the hosted page.
  ++shows_;
  ++WebViewCanvas::starterShows[channel_key_paypal];
  ++WebViewCanvas::starterShows[channel_key_cash_app];
  gameObject().SetActive(true);
  shown_ = true;
  Korvane::Managers::PanelEffects::Open(backdrop_.get(), card_.get());
  UpdateUI();
}

void DepositInfoUI::UpdateUI() {
  // An open panel picks up a changed commodity only when this runs again; nothing here follows the
  // field by itself.
  if (auto* t = text_amount.get()) t->text = "$" + NetWork::HelperFuncs::AutoDoubleCash(commodity.amount);
  // What the price buys, when the layout has a line for it.
  if (auto* t = At<Engine::Text>(*this, "No_Main/Info/Amount/Label")) t->text = CoinsText(commodity.posision);
}

// A comma goes in wherever the digits left are a multiple of three. For 5000 that is at i = 1,
// with 3 left, giving "5,000". For -500000 there are 6 left at i = 1, but the minus sign stands
// just before, so no comma follows it and the result is "-500,000".
std::string DepositInfoUI::Grouped(int n) {
  std::string digits = std::to_string(n), grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string DepositInfoUI::CoinsText(int coins) { return Grouped(coins) + " coins for"; }

void DepositInfoUI::ClosePanel(bool /*isRealClose*/) {
  // Cleared even when the panel is closed already; the return below skips just the effect.
  cacheCashOrderNo.clear();
  if (!shown_) return;
  // Goes false before the fade ends, so an answer that arrives during the fade already counts as
  // coming after the player left. It also makes a second close do nothing.
  shown_ = false;
  Engine::Ref<DepositInfoUI> self(this);
  Korvane::Managers::PanelEffects::Close(backdrop_.get(), card_.get(), [self] {
    // Shown again while it faded: stay.
    if (auto* p = self.get(); p && !p->shown_) p->gameObject().SetActive(false);
  });
}

void DepositInfoUI::SendServiceEmail() { Engine::Application::OpenURL(ContactUsUI::MailtoUrl()); }

// The order id is made here, once for a press. The callbacks carry this data by value, so the
// launch answer is compared with the very id that was sent, whatever the panel does meanwhile.
// `method` keeps its default.
DepositChargeData DepositInfoUI::BuildChargeData(const std::string& channelKey) const {
  DepositChargeData data;
  data.name = channelKey;
  data.app_order_id = NetWork::HelperFuncs::GenerateOrderId(NetWork::HelperFuncs::GetUserId());
  data.amount = commodity.amount;
  data.call_back_url = CallBackUrl;
  data.currency = "USD";
  data.charge_id = commodity.id;
  return data;
}

void DepositInfoUI::OnCharge(const std::string& channelKey) {
  cacheCashOrderNo.clear();
  if (channelKey == channel_key_paypal || channelKey == channel_key_cash_app) {
    const bool cashApp = channelKey == channel_key_cash_app;
    // A second press while the first launch is out starts nothing (and writes no order down).
    const std::string path = !IsPayCenter() ? NetWork::ChargeCreateRequest::PathFor("")
                             : cashApp      ? LaunchCashAppRequest::Path
                                            : LaunchPaypalRequest::Path;
    // Tested before BuildChargeData, so a refused press makes no order id either. The path depends
    // on route and channel: at the payment centre a Cash App launch does not hold up a PayPal one,
    // while on the backend route both channels share one path and wait for each other.
    if (PayCenterManager::InFlight(path) || NetWork::HttpManager::InFlight(path)) {
      DebugLog::Log("DepositInfoUI: a charge is being started already; this press waits for it");
      return;
    }
    DepositChargeData data = BuildChargeData(channelKey);
    if (IsPayCenter()) {
      PurchaseJournal::BeginCharge(data, commodity, true);  // written down before it goes out
      if (cashApp)
        LaunchCashAppCharge_PayC(data);
      else
        LaunchPaypalCharge_PayC(data);
    } else if (cashApp) {
      OnCashAppCharge_BS(data);
    } else {
      OnPaypalCharge_BS(data);
    }
  } else if (channelKey == channel_key_credit_card) {
    if (auto form = CreditCardUI::Instance) form->Show(commodity);
    ClosePanel(false);
  }
}

// --- the game's backend ------------------------------------------------------------------------

void DepositInfoUI::OnPaypalCharge_BS(const DepositChargeData& data) { BackendCharge(data); }
// Both channels send the same backend request; the channel name inside the data is what tells them
// apart.
void DepositInfoUI::OnCashAppCharge_BS(const DepositChargeData& data) { BackendCharge(data); }

// Unlike a payment centre launch, nothing is in the journal yet at this point, because the order
// number it is recorded with comes with the backend's answer.
void DepositInfoUI::BackendCharge(const DepositChargeData& data) {
  Engine::Ref<DepositInfoUI> self(this);
  auto request = std::make_shared<NetWork::ChargeCreateRequest>(
      data.method, data.name, commodity.id, [self, data](std::shared_ptr<NetWork::Response> response) {
        if (auto* p = self.get()) p->OnBackendAnswer(data, response);
      });
  request->waitName = WaitName;
  request->waitDesc = StartingDesc;
  request->Post();
}

void DepositInfoUI::OnBackendAnswer(const DepositChargeData& data, const std::shared_ptr<NetWork::Response>& response) {
  // The cast gives null for a missing response or one of another type, so the test below covers
  // both along with a non-zero code.
  auto created = std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(response);
  if (response && response->code == 0 && created) {
    chargeCreateResponse = created;
    if (data.name == channel_key_cash_app) cacheCashOrderNo = created->data.order_id;
    // An order marked as a risk is neither recorded nor opened; it falls through to the failure
    // notice at the end.
    if (!created->data.IsInRisk()) {
      // The backend's order is written down before its page opens.
      PurchaseJournal::BeginCharge(data, commodity, false, created->data.order_id);
      WebViewParams page;
      page.order_id = created->data.order_id;
      page.url = created->data.url;
      page.charge_id = created->data.charge_id;
      page.sub_string = created->data.monitor.sub_string;
      page.deposite_type = data.name;
      // The return is the one way past ShowFailed: a bad answer, a risky order and a scene without
      // a checkout all end there.
      if (OpenCheckout(commodity, page)) return;
      DebugLog::LogWarning("DepositInfoUI: no web checkout in the scene for " + data.name);
    }
  }
  PayNotice::ShowFailed();
}

// --- the payment centre ------------------------------------------------------------------------

void DepositInfoUI::LaunchPaypalCharge_PayC(const DepositChargeData& data) { LaunchPayC(data, false); }
void DepositInfoUI::LaunchCashAppCharge_PayC(const DepositChargeData& data) { LaunchPayC(data, true); }

// OnCharge must have called PurchaseJournal::BeginCharge for this data first, since the handlers
// here update that record by its app_order_id.
void DepositInfoUI::LaunchPayC(const DepositChargeData& data, bool cashApp) {
  Engine::Ref<DepositInfoUI> self(this);
  const int showing = shows_;
  auto onResult = [self, data, cashApp, showing](const std::string& text) {
    if (auto* p = self.get()) p->OnLaunchAnswer(data, cashApp, text, showing);
  };
  std::shared_ptr<PayCenterRequest> request;
  if (cashApp)
    request = std::make_shared<LaunchCashAppRequest>(onResult);
  else
    request = std::make_shared<LaunchPaypalRequest>(onResult);
  // No answer: the order may exist at the server; it stays pending and is asked after.
  request->OnNoAnswer = [data] {
    PurchaseJournal::NoteUnsettled(data.app_order_id);
    PayNotice::ShowFailed(PayNotice::NoServerToast);
  };
  request->SetWaitName(WaitName);
  request->waitDesc = StartingDesc;
  request->AddParam("app_order_id", data.app_order_id);
  request->AddParam("amount", data.amount);
  request->AddParam("callback_url", data.call_back_url);
  request->AddParam("currency", data.currency);
  request->Post();
}

namespace {
// The members both launch answers share.
struct LaunchAnswer {
  // True only when the answer has a status and it is 1; an answer without one counts as refused.
  // `status` beside it is kept for the log.
  bool ok = false;
  int status = -1;
  std::string errorString, step, order_no, app_order_id, url;
  std::vector<std::string> sub_string;
};
// Copies the shared members out of either response type, so that OnLaunchAnswer can treat PayPal
// and Cash App alike from there on.
template <class R>
LaunchAnswer ReadLaunch(const std::string& text) {
  auto r = PayCenterResponse::ToObject<R>(text);
  LaunchAnswer a;
  a.ok = r->status && *r->status == 1;
  a.status = r->Status();
  a.errorString = r->ErrorString();
  a.step = r->data.step;
  a.order_no = r->data.order_no;
  a.app_order_id = r->data.app_order_id;
  a.url = r->data.url;
  a.sub_string = r->data.monitor.sub_string;
  return a;
}
}  // namespace

void DepositInfoUI::OnLaunchAnswer(const DepositChargeData& data, bool cashApp, const std::string& text, int showing) {
  LaunchAnswer a = cashApp ? ReadLaunch<LaunchCashAppResponse>(text) : ReadLaunch<LaunchPaypalResponse>(text);
  const char* flow = cashApp ? "LaunchCashAppCharge_PayC" : "LaunchPaypalCharge_PayC";
  // A status of 1 is not enough: the answer must also repeat the id this launch sent. Otherwise
  // its order number or page could be taken for this purchase when it belongs to another.
  if (!a.ok || a.app_order_id != data.app_order_id) {
    // Not an answer that names this order: whether the server made it is not known, so it
    // stays pending (asked after by our order id) rather than written off.
    PayNotice::ShowFailed();
    DebugLog::Log(fmt::format("{0}{1}: status={2} {3}</color>", DebugLog::DepositError, flow, a.status,
                              a.ok ? "the answer is about order " + a.app_order_id : a.errorString));
    PurchaseJournal::NoteUnsettled(data.app_order_id);
    return;
  }
  DebugLog::Log(fmt::format("<color=purple>{0}.order_no => {1}</color>", flow, a.order_no));
  // Must come before the step is looked at: it ties the server's number to our id in the journal,
  // and the branch for a player who left then notes the order by that number.
  PurchaseJournal::NoteOrderNo(data.app_order_id, a.order_no);
  if (cashApp) cacheCashOrderNo = a.order_no;
  // Both tests are needed. shown_ catches a panel that was closed, and the count catches one
  // closed and opened again, where shown_ is true once more.
  if (a.step == "webview" && (!shown_ || shows_ != showing)) {
    // The player stopped waiting (or went on to another pack): no page pops up later. Nothing
    // was paid on it; the order stays pending until the server ends it.
    DebugLog::Log("DepositInfoUI: the player left before order " + a.order_no + " was ready; its page is not opened");
    PurchaseJournal::NoteUnsettled(a.order_no);
  } else if (a.step == "webview") {
    WebViewParams page;
    page.order_no = a.order_no;
    page.order_id = data.app_order_id;
    page.url = a.url;
    page.charge_id = data.charge_id;
    page.sub_string = a.sub_string;
    page.deposite_type = data.name;
    page.currency = data.currency;
    if (!OpenCheckout(commodity, page)) {
      DebugLog::LogWarning(std::string("DepositInfoUI: no web checkout in the scene for ") + data.name);
      PayNotice::ShowFailed();
    }
  } else if (a.step == "complete") {
    ConfirmCommit(a.order_no, data.app_order_id);
  } else {
    DebugLog::LogError("paypal 充值不应该出现的步骤 payc_response.data.step = " + a.step);
  }
}

void DepositInfoUI::ConfirmCommitPaypalCharge_PayC(const std::string& order_no) { ConfirmCommit(order_no, ""); }
void DepositInfoUI::ConfirmCommitCashAppCharge_PayC(const std::string& order_no) { ConfirmCommit(order_no, ""); }

// Asks the server about the order instead of taking the launch's word for it; the success
// callbacks wait for that answer.
void DepositInfoUI::ConfirmCommit(const std::string& order_no, const std::string& app_order_id) {
  Engine::Ref<DepositInfoUI> self(this);
  Commodity pack = commodity;  // the pack this order pays for, whatever the panel shows later
  int showing = shows_;
  auto request =
      std::make_shared<QueryOrderRequest>(order_no, [self, pack, order_no, app_order_id, showing](const std::string& text) {
        // Settle has the final word on the answer. When it returns false no success is raised and
        // the panel stays as it is.
        if (!PayNotice::Settle(OrderAnswer::OfQuery(text, order_no, app_order_id), pack, order_no)) return;
        // Raised before the panel is looked at and without needing it, so a payment still reaches
        // the game after the panel has been closed or destroyed.
        if (auto fd = FunctionDefine::Instance) fd->OnChargeSucc(pack, order_no);
        // Closed only while it still shows this purchase.
        if (auto* p = self.get(); p && p->shows_ == showing) p->ClosePanel(true);
      });
  request->OnNoAnswer = [pack, order_no] { PayNotice::NoAnswer(pack, order_no); };
  request->SetWaitName(WaitName);
  request->waitDesc = ConfirmingDesc;
  // Noted before the request leaves, so the record is in place by the time an answer can come.
  PurchaseJournal::NoteConfirmationSent(order_no);
  request->Get();
}

}  // namespace NetWorkPayC
