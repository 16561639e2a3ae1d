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
#include "pay/PayNotice.h"
#include "pay/QueryOrderRequest.h"
#include "pay/WebViewCanvas.h"
#include "pay/WebViewParams.h"
#include "ui/PanelEffects.h"

namespace NetWorkPayC {

using NetWork::DebugLog;

namespace {

Engine::GameObject* ObjectAt(Engine::Transform* from, const char* path) {
  Engine::Transform* t = from ? from->Find(path) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

template <class T>
T* At(Engine::Transform* from, const char* path) {
  Engine::GameObject* obj = ObjectAt(from, path);
  return obj ? obj->GetComponent<T>() : nullptr;
}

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

void Fail(const CreditCardUI::Commodity& pack) {
  PayNotice::ShowFailed();
  if (auto fd = FunctionDefine::Instance) fd->OnChargeFailed(pack);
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
  // A paid checkout closes the form for good.
  WebViewCanvas::starterClosers[DepositInfoUI::channel_key_credit_card] = [] {
    if (auto form = Instance) form->CloseUI();
  };
  shown_ = false;
  gameObject().SetActive(false);
}

void CreditCardUI::Show(const Commodity& _commodity) {
  IsBrowserMode = false;
  commodity = _commodity;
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
      if (auto* p = me.get(); p && !p->shown_) p->gameObject().SetActive(false);
    });
  }
  if (!backShowUI.empty())
    if (auto deposit = DepositInfoUI::Instance) deposit->Show(commodity);
}

void CreditCardUI::CloseUI() {
  backShowUI.clear();
  ClosePanel();
}

void CreditCardUI::CheckFields() {
  checkCount = 0;
  auto run = [&](NoticeInputField* f, bool (NoticeInputField::*check)(bool)) {
    if (!f) return;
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

std::string CreditCardUI::ExpiryYearParam(const std::string& expiry) {
  size_t slash = expiry.find('/');
  std::string year = slash == std::string::npos ? std::string() : expiry.substr(slash + 1);
  return expiry.size() == 5 ? "20" + year : year;
}

std::string CreditCardUI::ExpiryMonthParam(const std::string& expiry) { return expiry.substr(0, expiry.find('/')); }

void CreditCardUI::OnConfirm() {
  // The button is only interactable for six good fields; a press that slips past is refused.
  CheckFields();
  if (checkCount != 6) return;
  NetWork::DepositChargeData data;
  data.name = DepositInfoUI::channel_key_credit_card;
  data.app_order_id = NetWork::HelperFuncs::GenerateOrderId(NetWork::HelperFuncs::GetUserId());
  data.amount = commodity.amount;
  data.call_back_url = callBackUrl;
  data.currency = "USD";
  data.charge_id = commodity.id;

  Engine::Ref<CreditCardUI> me(this);
  Commodity pack = commodity;
  auto request = std::make_shared<LaunchCreditCardRequest>([me, pack, data](const std::string& text) {
    if (auto* p = me.get()) p->OnLaunchAnswer(pack, data, text);
  });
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
  PurchaseJournal::BeginCharge(data, commodity, true);  // written down before the card is sent
  request->Post();
}

void CreditCardUI::OnLaunchAnswer(const Commodity& pack, const NetWork::DepositChargeData& data,
                                  const std::string& text) {
  auto r = PayCenterResponse::ToObject<LaunchCreditCardResponse>(text);
  launchCreditCardPayResponse = r;
  PurchaseJournal::NoteOrderNo(data.app_order_id, r->data.order_no);
  if (r->IsFailed()) {
    DebugLog::Log(fmt::format("{0}CreditCardUI launch: status={1} {2}</color>", DebugLog::DepositError, r->Status(),
                              r->ErrorString()));
    if (r->data.order_no.empty() && r->Status() >= 0) PurchaseJournal::MarkFailed(data.app_order_id);
    ConfirmCommit_PayC(r->data.order_no);
    return;
  }
  DebugLog::Log(fmt::format("<color=purple>CreditCardUI.order_no => {0}</color>", r->data.order_no));
  const std::string& step = r->data.step;
  if (step == "wait_form") {
    // Declined: the server keeps the form waiting for another card.
    PurchaseJournal::MarkFailed(r->data.order_no.empty() ? data.app_order_id : r->data.order_no);
    Fail(pack);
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
      PayNotice::ShowFailed();
    }
  } else if (step == "complete") {
    ConfirmCommit_PayC(r->data.order_no);
  } else if (step == "browser") {
    IsBrowserMode = true;
    Engine::Application::OpenURL(r->data.url);
  }
}

void CreditCardUI::OnApplicationFocus(bool focused) {
  if (focused) BackFromBrowser();
}

void CreditCardUI::OnApplicationPause(bool paused) {
  if (!paused) BackFromBrowser();
}

void CreditCardUI::BackFromBrowser() {
  if (!IsBrowserMode || !launchCreditCardPayResponse) return;
  IsBrowserMode = false;  // one query, however many ways the return is told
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
    if (auto* p = me.get()) p->OnQueryAnswer(pack, order_no, text);
  });
  request->SetWaitName(WaitName);
  PurchaseJournal::NoteConfirmationSent(order_no);
  request->Get();
}

void CreditCardUI::OnQueryAnswer(const Commodity& pack, const std::string& order_no, const std::string& text) {
  if (!PayNotice::OrderPaid(text, pack, order_no)) return;  // the form stays open for another try
  backShowUI.clear();
  if (auto fd = FunctionDefine::Instance) fd->OnChargeSucc(pack, order_no);
  ClosePanel();
}

void CreditCardUI::ShowFloatCVC() {
  Engine::Transform* hint = tf_floatCVC.get();
  if (!hint) return;
  if (auto* c = gob_ClickCVC.get()) c->SetActive(true);
  hint->gameObject().SetActive(true);
  Engine::Tweens::Kill(hint);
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
  Engine::Tweens::Kill(hint);
  Engine::Ref<CreditCardUI> me(this);
  Engine::Ref<Engine::Transform> target(hint);
  Engine::DOScale(*hint, Engine::Vector3{1, 0, 1}, 0.2f)->SetEase(Engine::Ease::InBack)->OnComplete([me, target] {
    if (auto* h = target.get()) h->gameObject().SetActive(false);
    if (auto* p = me.get())
      if (auto* c = p->gob_ClickCVC.get()) c->SetActive(false);
  });
}

}  // namespace NetWorkPayC
