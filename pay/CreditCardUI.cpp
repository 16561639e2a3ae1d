#include "pay/CreditCardUI.h"

#include "pay/PurchaseJournal.h"

#include <fmt/format.h>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenHelpers.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusChain.h"
#include "engine/ui/Text.h"
#include "net/DebugLog.h"
#include "net/HelperFuncs.h"
#include "pay/DepositInfoUI.h"
#include "pay/FunctionDefine.h"
#include "pay/LaunchCreditCardRequest.h"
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

namespace {

// A null start or an unknown path gives null, which lets lookups be chained without checks in
// between.
Engine::GameObject* ObjectAt(Engine::Transform* from, const char* path) {
  Engine::Transform* t = from ? from->Find(path) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

template <class T>
T* At(Engine::Transform* from, const char* path) {
  Engine::GameObject* obj = ObjectAt(from, path);
  return obj ? obj->GetComponent<T>() : nullptr;
}

// Returns null when the layout lacks the element; the form keeps running, but CheckFields can then
// no longer reach six.
std::unique_ptr<NoticeInputField> MakeField(Engine::Transform* content, const char* path, const char* title,
                                            NIFType kind) {
  Engine::GameObject* element = ObjectAt(content, path);
  if (!element) {
    Engine::Debug::LogWarning("CreditCardUI: the layout has no field {0}", path);
    return nullptr;
  }
  auto field = std::make_unique<NoticeInputField>(*element, title, kind);
  // A notice stays until the next frame's check replaces or hides it.
  field->InputClearNotice = false;
  return field;
}

}  // namespace

std::array<NoticeInputField*, 6> CreditCardUI::Fields() const {
  return {if_cardnumber.get(), if_carddate.get(), if_cardcvc.get(),
          if_firstname.get(),  if_lastname.get(), if_email.get()};
}

void CreditCardUI::_Awake() {
  Engine::Transform* self = &transform();
  scrollRect = At<Engine::ScrollRect>(self, "No_Main/ScrollView");
  Engine::Transform* area = content();
  if (auto* c = content()) srcContentHeight = c->size().y;
  if_cardnumber = MakeField(area, "InputField_Number", "Card Number", NIFType::CardNumber);
  if_carddate = MakeField(area, "InputField_Date", "Vaild Thru", NIFType::CreditDate);
  if_cardcvc = MakeField(area, "InputField_CVC", "CVC", NIFType::CVC);
  if_firstname = MakeField(area, "InputField_First", "First Name", NIFType::EnName);
  if_lastname = MakeField(area, "InputField_Last", "Last Name", NIFType::EnName);
  if_email = MakeField(area, "InputField_Email", "Email", NIFType::Email);
  btn_confirm = At<Engine::Button>(self, "No_Main/OnConfirm");
  closeBtn = At<Engine::Button>(self, "No_Main/_OnClose_");
  Engine::Transform* cvc = if_cardcvc ? if_cardcvc->transform.get() : nullptr;
  tf_floatCVC = cvc ? cvc->Find("FloatCVC") : nullptr;
  gob_ClickCVC = ObjectAt(self, "ClickCVC");
  backdrop_ = GetComponent<Engine::CanvasGroup>();
  card_ = At<Korvane::Managers::UIDialog>(self, "No_Main");

  Engine::Ref<CreditCardUI> me(this);
  // Tab goes down the form in the order the fields are filled in; Return on the last field, or
  // on any once all six pass, confirms as the pay button does.
  auto& chain = gameObject().AddComponent<Engine::FocusChain>();
  for (NoticeInputField* f : Fields())
    if (f && f->inputField) chain.members.emplace_back(&f->inputField->gameObject());
  if (auto* b = btn_confirm.get()) chain.members.emplace_back(&b->gameObject());
  chain.canSubmit = [me] {
    auto* p = me.get();
    if (!p) return false;
    p->CheckFields();
    return p->checkCount == 6;
  };
  chain.onSubmit = [me] {
    if (auto* p = me.get()) p->OnConfirm();
  };
  auto wire = [&](Engine::Button* b, void (CreditCardUI::*fn)()) {
    if (b)
      b->onClick.AddListener([me, fn] {
        if (auto* p = me.get()) (p->*fn)();
      });
  };
  wire(btn_confirm.get(), &CreditCardUI::OnConfirm);
  wire(closeBtn.get(), &CreditCardUI::ClosePanel);
  wire(At<Engine::Button>(cvc, "Title/HelpBtn"), &CreditCardUI::ShowFloatCVC);
  if (auto* catcher = gob_ClickCVC.get()) wire(catcher->GetComponent<Engine::Button>(), &CreditCardUI::HideFloatCVC);

  if (auto* c = gob_ClickCVC.get()) c->SetActive(false);
  if (auto* h = tf_floatCVC.get()) h->gameObject().SetActive(false);
  // A player who stops waiting for the card leaves the form for good: PAY is not offered again
  // for an order that may be paid.
  WaittingUI::wayOuts[std::string("PayC_") + WaitName] = [me] {
    if (auto* p = me.get()) p->CloseUI();
  };
  // A paid checkout closes the form for good.
  WebViewCanvas::starterClosers[DepositInfoUI::channel_key_credit_card] = [] {
    if (auto form = Instance) form->CloseUI();
  };
  shown_ = false;
  gameObject().SetActive(false);
}

void CreditCardUI::Show(const Commodity& _commodity) {
  IsBrowserMode = false;
  leftForBrowser_ = false;
  commodity = _commodity;
  ++shows_;
  ++WebViewCanvas::starterShows[DepositInfoUI::channel_key_credit_card];
  backShowUI = DepositPanelName;
  gameObject().SetActive(true);
  shown_ = true;
  Korvane::Managers::PanelEffects::Open(backdrop_.get(), card_.get());
  EmptyFields();
  if (auto* b = btn_confirm.get()) {
    b->gameObject().SetActive(true);
    if (auto* label = At<Engine::Text>(&b->transform(), "Text"))
      label->text = "PAY $" + NetWork::HelperFuncs::AutoDoubleCash(commodity.amount);
  }
  if (auto* s = scrollRect.get()) s->SetVerticalNormalizedPosition(1);
}

void CreditCardUI::EmptyFields() {
  for (NoticeInputField* f : Fields())
    if (f) {
      if (auto* input = f->inputField.get()) input->DeactivateInputField();
      f->Clear();
    }
}

// Safe to call again after closing: the fields and the animation are handled once per showing. The
// return to the deposit panel depends on backShowUI alone, so it happens even if the form was
// already hidden.
void CreditCardUI::ClosePanel() {
  if (shown_) {
    shown_ = false;
    // Nothing typed outlives the form.
    EmptyFields();
    if (auto* c = gob_ClickCVC.get()) c->SetActive(false);
    if (auto* h = tf_floatCVC.get()) {
      Engine::Tweens::Kill(h);
      h->gameObject().SetActive(false);
    }
    Engine::Ref<CreditCardUI> me(this);
    Korvane::Managers::PanelEffects::Close(backdrop_.get(), card_.get(), [me] {
      // If Show ran again during the closing animation, shown_ is true and the reopened form must
      // stay active.
      if (auto* p = me.get(); p && !p->shown_) p->gameObject().SetActive(false);
    });
  }
  if (!backShowUI.empty())
    if (auto deposit = DepositInfoUI::Instance) deposit->Show(commodity);
}

// Clearing the name first is what keeps ClosePanel from reopening the deposit panel.
void CreditCardUI::CloseUI() {
  backShowUI.clear();
  ClosePanel();
}

// Counts the fields that pass and enables the button at exactly six. A missing field adds nothing,
// so a count of six also proves that all six field pointers are set; OnConfirm relies on this when
// it uses them unchecked.
void CreditCardUI::CheckFields() {
  checkCount = 0;
  auto run = [&](NoticeInputField* f, bool (NoticeInputField::*check)(bool)) {
    if (!f) return;
    // An empty field is not counted but shows no error either, so a newly opened form is not full
    // of notices.
    if (f->Value().empty()) {
      if (f->noticePanel) f->noticePanel->Clear();
      return;
    }
    if ((f->*check)(true)) ++checkCount;
  };
  run(if_cardnumber.get(), &NoticeInputField::CheckCardNumber);
  run(if_carddate.get(), &NoticeInputField::CheckDateLen7);
  run(if_cardcvc.get(), &NoticeInputField::CheckCVC);
  run(if_firstname.get(), &NoticeInputField::CheckFirstName);
  run(if_lastname.get(), &NoticeInputField::CheckLastName);
  run(if_email.get(), &NoticeInputField::CheckEmail);
  if (auto* b = btn_confirm.get()) b->interactable = checkCount == 6;
}

void CreditCardUI::Update() {
  if (shown_) CheckFields();
}

// Gives a four-digit year for both expiry forms: "12/27" has five characters and becomes "2027",
// while "12/2027" already yields "2027".
std::string CreditCardUI::ExpiryYearParam(const std::string& expiry) {
  size_t slash = expiry.find('/');
  std::string year = slash == std::string::npos ? std::string() : expiry.substr(slash + 1);
  return expiry.size() == 5 ? "20" + year : year;
}

// "12/27" gives "12". Without a slash, find returns npos and the whole text comes back.
std::string CreditCardUI::ExpiryMonthParam(const std::string& expiry) { return expiry.substr(0, expiry.find('/')); }

void CreditCardUI::OnConfirm() {
  // The button is only interactable for six good fields; a press that slips past is refused.
  CheckFields();
  if (checkCount != 6) return;
  // One card payment at a time: a second press while the first is out would charge twice.
  if (PayCenterManager::InFlight(LaunchCreditCardRequest::Path) || checking_) {
    DebugLog::Log("CreditCardUI: a card payment is on its way already; this press waits for it");
    return;
  }
  NetWork::DepositChargeData data;
  data.name = DepositInfoUI::channel_key_credit_card;
  data.app_order_id = NetWork::HelperFuncs::GenerateOrderId(NetWork::HelperFuncs::GetUserId());
  data.amount = commodity.amount;
  data.call_back_url = callBackUrl;
  data.currency = "USD";
  data.charge_id = commodity.id;

  Engine::Ref<CreditCardUI> me(this);
  Commodity pack = commodity;
  const int showing = shows_;
  auto request = std::make_shared<LaunchCreditCardRequest>([me, pack, data, showing](const std::string& text) {
    if (auto* p = me.get()) p->OnLaunchAnswer(pack, data, text, showing);
  });
  // The launch went out and its answer was lost: the card may have been charged.
  request->OnNoAnswer = [me, pack, data] {
    if (auto* p = me.get()) p->AskByOrderId(pack, data.app_order_id);
  };
  const std::string expiry = if_carddate->Value();
  request->AddParam("app_order_id", data.app_order_id);
  request->AddParam("amount", data.amount);
  request->AddParam("callback_url", data.call_back_url);
  request->AddParam("currency", data.currency);
  request->AddParam("country", "US");
  request->AddParam("card_number", if_cardnumber->ToCardNumber());
  request->AddParam("cvc", if_cardcvc->Value());
  request->AddParam("year", ExpiryYearParam(expiry));
  request->AddParam("month", ExpiryMonthParam(expiry));
  request->AddParam("first_name", if_firstname->Value());
  request->AddParam("last_name", if_lastname->Value());
  request->AddParam("email", if_email->Value());
  request->AddParam("white_list", "");
  request->SetWaitName(WaitName);
  request->waitDesc = PayingDesc;
  PurchaseJournal::BeginCharge(data, commodity, true);  // written down before the card is sent
  request->Post();
}

void CreditCardUI::OnLaunchAnswer(const Commodity& pack, const NetWork::DepositChargeData& data,
                                  const std::string& text, int showing) {
  auto r = PayCenterResponse::ToObject<LaunchCreditCardResponse>(text);
  // Only an answer that names this order is its answer; anything else (an HTTP error, a
  // refusal that names no order, another order's answer) leaves the card's fate unknown.
  if (r->IsFailed() || r->data.app_order_id != data.app_order_id) {
    DebugLog::Log(fmt::format("{0}CreditCardUI launch: status={1} {2}</color>", DebugLog::DepositError, r->Status(),
                              r->IsFailed() ? r->ErrorString() : "the answer is about order " + r->data.app_order_id));
    if (!r->IsFailed() || r->data.order_no.empty()) {
      AskByOrderId(pack, data.app_order_id);
    } else {
      PurchaseJournal::NoteOrderNo(data.app_order_id, r->data.order_no);
      ConfirmCommit_PayC(r->data.order_no);
    }
    return;
  }
  launchCreditCardPayResponse = r;
  PurchaseJournal::NoteOrderNo(data.app_order_id, r->data.order_no);
  DebugLog::Log(fmt::format("<color=purple>CreditCardUI.order_no => {0}</color>", r->data.order_no));
  const std::string& step = r->data.step;
  const std::string key = r->data.order_no.empty() ? data.app_order_id : r->data.order_no;
  if ((step == "webview" || step == "browser") && (!shown_ || shows_ != showing)) {
    // The player stopped waiting: no page pops up later. The card is not charged before its
    // page is done; the order stays pending until the server ends it.
    DebugLog::Log("CreditCardUI: the player left before order " + key + " was ready; its page is not opened");
    PurchaseJournal::NoteUnsettled(key);
    return;
  }
  if (step == "wait_form") {
    // Declined: the server keeps the form waiting for another card. The order ends only when
    // the answer says it failed.
    OrderAnswer declined;
    declined.status = r->data.status;
    declined.verdict = OrderAnswer::OfStatus(r->data.status);
    if (declined.verdict != OrderVerdict::Ended) declined.verdict = OrderVerdict::Open;
    PayNotice::Settle(declined, pack, key);
  } else if (step == "webview") {
    WebViewParams page;
    page.deposite_type = data.name;
    page.charge_id = data.charge_id;
    page.order_id = data.app_order_id;
    page.currency = data.currency;
    page.order_no = r->data.order_no;
    page.url = r->data.url;
    page.sub_string = r->data.monitor.sub_string;
    page.javascripts = r->data.HelperToJavaScript();
    if (auto checkout = WebViewCanvas::Instance) {
      checkout->Show(pack, page);
    } else {
      DebugLog::LogWarning("CreditCardUI: no web checkout in the scene");
      PayNotice::ShowFailed(PayNotice::NoPageToast);
    }
  } else if (step == "complete") {
    ConfirmCommit_PayC(r->data.order_no);
  } else if (step == "browser") {
    if (Engine::Application::OpenURL(r->data.url)) {
      IsBrowserMode = true;
      leftForBrowser_ = false;
    } else {
      // Nowhere to pay: asked after at once, so the order ends as the server says.
      DebugLog::LogWarning("CreditCardUI: the browser could not be opened for the card's verification page");
      PayNotice::ShowFailed(PayNotice::NoPageToast);
      ConfirmCommit_PayC(r->data.order_no);
    }
  }
}

void CreditCardUI::OnApplicationFocus(bool focused) {
  if (!IsBrowserMode) return;
  if (!focused) {
    leftForBrowser_ = true;
    return;
  }
  BackFromBrowser();
}

void CreditCardUI::OnApplicationPause(bool paused) { OnApplicationFocus(!paused); }

void CreditCardUI::BackFromBrowser() {
  // Only a return from the browser: a focus gained that was never lost is no return.
  if (!IsBrowserMode || !leftForBrowser_ || !launchCreditCardPayResponse) return;
  IsBrowserMode = false;  // one query, however many ways the return is told
  leftForBrowser_ = false;
  ConfirmCommit_PayC(launchCreditCardPayResponse->data.order_no);
}

void CreditCardUI::ConfirmCommit_PayC(const std::string& order_no) {
  if (order_no.empty()) {
    Engine::Debug::Log("ConfirmCommit_PayC order_no = null");
    PayNotice::ShowFailed();
    return;
  }
  Engine::Ref<CreditCardUI> me(this);
  Commodity pack = commodity;
  auto request = std::make_shared<QueryOrderRequest>(order_no, [me, pack, order_no](const std::string& text) {
    if (auto* p = me.get()) p->OnQueryAnswer(pack, order_no, "", OrderAnswer::OfQuery(text, order_no, ""));
  });
  request->OnNoAnswer = [me, pack, order_no] {
    if (auto* p = me.get()) p->OnQueryAnswer(pack, order_no, "", OrderAnswer{});
  };
  request->SetWaitName(WaitName);
  request->waitDesc = CheckingDesc;
  PurchaseJournal::NoteConfirmationSent(order_no);
  checking_ = true;
  request->Get();
}

void CreditCardUI::AskByOrderId(const Commodity& pack, const std::string& app_order_id) {
  Engine::Ref<CreditCardUI> me(this);
  auto request =
      std::make_shared<QueryOrderByAppIdRequest>(app_order_id, [me, pack, app_order_id](const std::string& text) {
        auto answer = OrderAnswer::OfQuery(text, "", app_order_id);
        if (!answer.order_no.empty()) PurchaseJournal::NoteOrderNo(app_order_id, answer.order_no);
        if (auto* p = me.get()) p->OnQueryAnswer(pack, answer.order_no, app_order_id, answer);
      });
  request->OnNoAnswer = [me, pack, app_order_id] {
    if (auto* p = me.get()) p->OnQueryAnswer(pack, "", app_order_id, OrderAnswer{});
  };
  request->SetWaitName(WaitName);
  request->waitDesc = CheckingDesc;
  PurchaseJournal::NoteConfirmationSent(app_order_id);
  checking_ = true;
  request->Get();
}

void CreditCardUI::OnQueryAnswer(const Commodity& pack, const std::string& order_no, const std::string& app_order_id,
                                 const OrderAnswer& answer) {
  checking_ = false;
  const std::string key = order_no.empty() ? app_order_id : order_no;
  if (PayNotice::Settle(answer, pack, key)) {
    backShowUI.clear();
    if (auto fd = FunctionDefine::Instance) fd->OnChargeSucc(pack, key);
    ClosePanel();
    return;
  }
  // Whether the card was charged is not known: the form goes, so PAY is not offered again for
  // an order that may be paid; the order stays pending and is asked after.
  if (answer.verdict == OrderVerdict::Unknown) CloseUI();
}

// Unfolds the CVC hint vertically in 0.3 seconds, holds it for 2 and folds it in 0.2, so it hides
// itself after about 2.5 seconds. The ClickCVC object is active meanwhile, and a press on it ends
// the hint early through HideFloatCVC.
void CreditCardUI::ShowFloatCVC() {
  Engine::Transform* hint = tf_floatCVC.get();
  if (!hint) return;
  if (auto* c = gob_ClickCVC.get()) c->SetActive(true);
  hint->gameObject().SetActive(true);
  // Stops an animation left from an earlier press, whose delayed folding could otherwise close the
  // newly opened hint.
  Engine::Tweens::Kill(hint);
  // Starts flat, with height 0 and full width, so that the scale to 1 unfolds it.
  hint->localScale = {1, 0, 1};
  Engine::Ref<CreditCardUI> me(this);
  Engine::Ref<Engine::Transform> target(hint);
  auto hideBoth = [me, target] {
    if (auto* h = target.get()) h->gameObject().SetActive(false);
    if (auto* p = me.get())
      if (auto* c = p->gob_ClickCVC.get()) c->SetActive(false);
  };
  Engine::DOScale(*hint, Engine::Vector3{1, 1, 1}, 0.3f)
      ->SetEase(Engine::Ease::OutBack)
      ->OnComplete([target, hideBoth] {
        // The hint may have been destroyed while unfolding, so it is looked up again before the
        // second animation starts.
        if (auto* h = target.get())
          Engine::DOScale(*h, Engine::Vector3{1, 0, 1}, 0.2f)
              ->SetDelay(2.0f)
              ->SetEase(Engine::Ease::InBack)
              ->OnComplete(hideBoth);
      });
}

void CreditCardUI::HideFloatCVC() {
  Engine::Transform* hint = tf_floatCVC.get();
  if (!hint) return;
  // Cancels the running unfold or the pending automatic fold, so two animations do not drive the
  // same scale.
  Engine::Tweens::Kill(hint);
  Engine::Ref<CreditCardUI> me(this);
  Engine::Ref<Engine::Transform> target(hint);
  Engine::DOScale(*hint, Engine::Vector3{1, 0, 1}, 0.2f)->SetEase(Engine::Ease::InBack)->OnComplete([me, target] {
    // Both objects are switched off after the fold ends; hiding the hint earlier would cut the
    // animation short.
    if (auto* h = target.get()) h->gameObject().SetActive(false);
    if (auto* p = me.get())
      if (auto* c = p->gob_ClickCVC.get()) c->SetActive(false);
  });
}

}  // namespace NetWorkPayC
