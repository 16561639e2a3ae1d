#pragma once
// How the payment panels tell the player how a step went: the failure notice in the log, and a
// toast on screen (the player would otherwise see nothing happen). One place reads an order's
// answer for every flow, so each says the same about the same outcome.

#include <string>

#include "net/ChargeMallResponse.h"
#include "pay/OrderAnswer.h"

namespace NetWorkPayC {

class PayNotice {
 public:
  static constexpr const char* Failed = "<color=#00FFDFFF>Failed</color>";
  static constexpr const char* FailedToast = "Payment failed. Please try again.";
  static constexpr const char* CancelledToast = "The payment was cancelled.";
  static constexpr const char* NotCompletedToast = "The payment was not completed.";
  // Nobody knows yet whether the player paid: the order stays pending and is asked after.
  static constexpr const char* UnconfirmedToast =
      "We could not confirm your payment yet. If it went through, its coins are added as soon as it is "
      "confirmed (see Settings).";
  static constexpr const char* NoServerToast = "The payment server did not answer. Please try again.";
  static constexpr const char* NoPageToast = "The payment page could not be opened. Please try again.";
  static constexpr float ToastSeconds = 2.5f;
  static constexpr float LongToastSeconds = 5.0f;

  // The notice in the log, and the toast when the scene has a toast panel.
  static void ShowFailed(const std::string& toast = FailedToast);
  // A purchase whose outcome is not known yet: the notice, and the toast on a calm strip.
  static void ShowUnconfirmed(const std::string& toast = UnconfirmedToast);

  // What an answer about the order of `pack` means, told the player and the purchase journal
  // (the order is named `journalKey` there): true when it is paid, and nothing else is done then
  // (the caller credits it). An order that ended unpaid is marked so; one still open, or an
  // answer that says nothing about it, leaves it pending to be asked after. Every outcome but
  // paid raises the charge failure callbacks with the pack.
  static bool Settle(const OrderAnswer& answer, const NetWork::ChargeMallResponse::Commodity& pack,
                     const std::string& journalKey);
  // No answer came at all (the requests gave up): the order stays pending.
  static void NoAnswer(const NetWork::ChargeMallResponse::Commodity& pack, const std::string& journalKey);
};

}  // namespace NetWorkPayC
