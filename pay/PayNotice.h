#pragma once
// How the payment panels tell the player a step failed: the failure notice in the log, and a
// toast on screen (the player would otherwise see nothing happen).

#include <string>

#include "net/ChargeMallResponse.h"

namespace NetWorkPayC {

class PayNotice {
 public:
  static constexpr const char* Failed = "<color=#00FFDFFF>Failed</color>";
  static constexpr const char* FailedToast = "Payment failed. Please try again.";
  static constexpr float ToastSeconds = 2.5f;

  // The notice in the log, and the toast when the scene has a toast panel.
  static void ShowFailed(const std::string& toast = FailedToast);
  // Reads the answer of an order query for `pack`: true when the order is paid (status 3).
  // Otherwise the order failed: the notice, the "ConfirmResult" line for an order that is not
  // paid, and the charge failure callbacks with the pack, all done here; the purchase journal
  // learns what the answer said of order `orderKey` (ended unpaid, or still to be asked after).
  static bool OrderPaid(const std::string& answer, const NetWork::ChargeMallResponse::Commodity& pack,
                        const std::string& orderKey = "");
};

}  // namespace NetWorkPayC
