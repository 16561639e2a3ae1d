#pragma once
// The hosted checkout pages the sandbox serves: a PayPal-like and a Cash App-like checkout, the
// card verification page, the two end pages and the front page. Plain HTML with inline style,
// no outside assets, so they load offline in the game's web view or a browser.
//
// Stable element ids, for players and for tests that drive the pages by script:
//   id="pay"     the Pay (or Approve) button; submits form id="pay-form"
//   id="cancel"  the Cancel button; submits form id="cancel-form"
//   id="pack", id="amount", id="order"   what is being bought, its price, the order number
//   id="helper"  (verification page) the line the injected helper script fills in
//   <body data-state="open|paid|cancelled|failed" data-page="paypal|cashapp|verify|return|cancel">

#include <string>
#include <vector>

#include "tools/sandbox/TestCards.h"

namespace Korvane::Sandbox {

struct CheckoutView {
  std::string brand;  // "paypal", "cashapp" or "verify"
  std::string orderNo;
  std::string token;
  std::string pack;   // "500 Coins"
  std::string price;  // "$5.00"
  int status = 0;
  bool inBrowser = false;  // the verification page opened outside the game
};

class CheckoutPages {
 public:
  static std::string Checkout(const CheckoutView& view);
  // Where Pay and Cancel lead; both addresses end the checkout in the game.
  static std::string Return(const std::string& orderNo, const std::string& pack, const std::string& price,
                            int status, bool inBrowser);
  static std::string Cancelled(const std::string& orderNo, bool inBrowser);
  static std::string Problem(const std::string& title, const std::string& detail);
  static std::string Front(const std::vector<TestCard>& cards);

  static std::string Escape(const std::string& text);
  static std::string StateName(int status);
};

}  // namespace Korvane::Sandbox
