#pragma once
// The credit-card form: card number, expiry, CVC, first and last name and e-mail, each a field
// that filters, formats and checks itself. The confirm button opens only while all six pass.
// Confirming launches the card payment at the payment centre and follows the answer's step: a
// hosted page in the web checkout, the system browser (the order is queried when the game comes
// back to the front), an order that is complete at once, or a refusal. A paid order raises the
// charge success callbacks and closes the form; anything else leaves it open for another try.
//
// The card number, expiry and CVC live in the fields only: they are sent once, never logged or
// saved, and the fields are emptied whenever the form is shown or hidden.

#include <array>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "net/ChargeMallResponse.h"
#include "net/DepositChargeData.h"
#include "pay/LaunchCreditCardResponse.h"
#include "pay/NoticeInputField.h"
#include "pay/OrderAnswer.h"
#include "ui/InstanceMonoBase.h"
#include "ui/UIDialog.h"

namespace NetWorkPayC {

class CreditCardUI : public Korvane::Utils::InstanceMonoBase<CreditCardUI> {
 public:
  using Commodity = NetWork::ChargeMallResponse::Commodity;

  static constexpr const char* WaitName = "CreditCardUI";
  // What the waiting indicator says once a request takes a while.
  static constexpr const char* PayingDesc = "Paying with your card...";
  static constexpr const char* CheckingDesc = "Checking your payment...";
  static constexpr const char* DepositPanelName = "DepositInfoUI";

  std::unique_ptr<NoticeInputField> if_cardnumber, if_carddate, if_cardcvc, if_firstname, if_lastname, if_email;
  Engine::Ref<Engine::ScrollRect> scrollRect;
  float srcContentHeight = 0;
  Engine::Ref<Engine::Button> btn_confirm;
  Engine::Ref<Engine::Button> closeBtn;
  Engine::Ref<Engine::GameObject> gob_ClickCVC;
  Engine::Ref<Engine::Transform> tf_floatCVC;
  static inline bool IsBrowserMode = false;
  int checkCount = 0;
  std::string backShowUI;
  static inline Commodity commodity;
  std::shared_ptr<LaunchCreditCardResponse> launchCreditCardPayResponse;
  // The order's return address, a deployment choice; the scene may set another.
  std::string callBackUrl = "http://";

  Engine::RectTransform* content() const { return scrollRect ? scrollRect->content.get() : nullptr; }

  void _Awake() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

  void Show(const Commodity& _commodity);
  bool IsShown() const { return shown_; }
  void ClosePanel();
  void CloseUI();
  void OnConfirm();
  void ShowFloatCVC();
  void HideFloatCVC();
  // The six fields pass their checks (the per-frame gating, run now).
  void CheckFields();
  void ConfirmCommit_PayC(const std::string& order_no);

  // "year" and "month" as sent for an expiry text: "03/29" and "03/2029" both give 2029 and 03.
  static std::string ExpiryYearParam(const std::string& expiry);
  static std::string ExpiryMonthParam(const std::string& expiry);

 private:
  std::array<NoticeInputField*, 6> Fields() const;
  void EmptyFields();
  // `showing`: the form's showing the launch started from.
  void OnLaunchAnswer(const Commodity& pack, const NetWork::DepositChargeData& data, const std::string& text,
                      int showing);
  // The launch's answer never named its order: asked after by our own order id.
  void AskByOrderId(const Commodity& pack, const std::string& app_order_id);
  void OnQueryAnswer(const Commodity& pack, const std::string& order_no, const std::string& app_order_id,
                     const OrderAnswer& answer);
  void BackFromBrowser();

  Engine::Ref<Engine::CanvasGroup> backdrop_;
  Engine::Ref<Korvane::Managers::UIDialog> card_;
  bool shown_ = false;
  bool checking_ = false;        // an order query of this form is out
  int shows_ = 0;                // one more at every Show
  bool leftForBrowser_ = false;  // the game lost the focus after the browser opened
};

}  // namespace NetWorkPayC
