#pragma once
// The deposit panel: the first screen of a coin purchase. It shows the pack's price and three
// ways to pay. PayPal and Cash App launch at the payment centre or create a charge at the
// backend (the `isPayCenter` setting decides) and continue on the hosted checkout page, or are
// confirmed at once when the payment centre says so; the credit card opens the card form. A
// paid order raises the charge success callbacks, which is how the game credits the coins.
//
// Layout below the panel: "No_Main/Info/Amount/Value" (price), "No_Main/Info/Channels/OnPaypal",
// ".../OnCredit", ".../OnCashApp" (renamed "paypal", "credit_card", "cash_app" once wired),
// "No_Main/OnClose" and "No_Main/Contact/Button".

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "net/ChargeCreateResponse.h"
#include "net/ChargeMallResponse.h"
#include "net/DepositChargeData.h"
#include "ui/InstanceMonoBase.h"
#include "ui/UIDialog.h"

namespace NetWorkPayC {

class DepositInfoUI : public Korvane::Utils::InstanceMonoBase<DepositInfoUI> {
 public:
  using Commodity = NetWork::ChargeMallResponse::Commodity;

  static constexpr const char* channel_key_paypal = "paypal";
  static constexpr const char* channel_key_credit_card = "credit_card";
  static constexpr const char* channel_key_cash_app = "cash_app";
  static constexpr const char* WaitName = "DepositInfoUI";
  // What the waiting indicator says once a request takes a while.
  static constexpr const char* StartingDesc = "Starting the payment...";
  static constexpr const char* ConfirmingDesc = "Checking your payment...";
  // The order's return address: a plain-HTTP scheme with no host.
  static constexpr const char* CallBackUrl = "http://";

  Commodity commodity;
  std::string cacheCashOrderNo;
  Engine::Ref<Engine::Text> text_amount;
  Engine::Ref<Engine::Button> OnPaypal, OnCredit, OnCashApp, closeBtn, contactUsBtn;
  static inline std::shared_ptr<NetWork::ChargeCreateResponse> chargeCreateResponse;

  void _Awake() override;

  void Show(const Commodity& _commodity);
  bool IsShown() const { return shown_; }
  void OnRefreshUI() { UpdateUI(); }
  void UpdateUI();
  // "5,000 coins for": the line over the price.
  static std::string CoinsText(int coins);
  // 5000 -> "5,000".
  static std::string Grouped(int n);
  void CloseUI() { ClosePanel(true); }
  void ClosePanel(bool isRealClose);
  // Opens the support mail; the panel stays as it is.
  static void SendServiceEmail();

  void OnCharge(const std::string& channelKey);
  // The charge of one PayPal or Cash App payment for the current pack.
  NetWork::DepositChargeData BuildChargeData(const std::string& channelKey) const;

  void OnPaypalCharge_BS(const NetWork::DepositChargeData& data);
  void OnCashAppCharge_BS(const NetWork::DepositChargeData& data);
  void LaunchPaypalCharge_PayC(const NetWork::DepositChargeData& data);
  void LaunchCashAppCharge_PayC(const NetWork::DepositChargeData& data);
  void ConfirmCommitPaypalCharge_PayC(const std::string& order_no);
  void ConfirmCommitCashAppCharge_PayC(const std::string& order_no);

 private:
  void BackendCharge(const NetWork::DepositChargeData& data);
  void OnBackendAnswer(const NetWork::DepositChargeData& data, const std::shared_ptr<NetWork::Response>& response);
  void LaunchPayC(const NetWork::DepositChargeData& data, bool cashApp);
  // `showing`: the panel's showing the launch started from.
  void OnLaunchAnswer(const NetWork::DepositChargeData& data, bool cashApp, const std::string& text, int showing);
  // `app_order_id`: our id of the order, which its answer may name instead of the number.
  void ConfirmCommit(const std::string& order_no, const std::string& app_order_id);

  Engine::Ref<Engine::CanvasGroup> backdrop_;
  Engine::Ref<Korvane::Managers::UIDialog> card_;
  bool shown_ = false;
  int shows_ = 0;  // one more at every Show: which purchase the panel is showing
};

}  // namespace NetWorkPayC
