#pragma once
// A hosted checkout page to open for an order, as the deposit panel and the card form hand it
// on, and where it is handed: the web checkout panel of the game scene installs `open`. Without
// one the order cannot be paid on a page; the caller reports that as a failure.

#include <functional>
#include <string>
#include <vector>

#include "net/ChargeMallResponse.h"
#include "net/JavaScript.h"

namespace NetWorkPayC {

struct HostedCheckout {
  std::string deposite_type;  // "paypal", "cash_app" or "credit_card"
  int charge_id = 0;
  std::string order_id;
  std::string order_no;  // empty with the backend
  std::string url;
  std::string currency;  // empty: the panel's default
  std::vector<std::string> sub_string;
  std::vector<NetWork::JavaScript> javascripts;

  using Opener = std::function<void(const NetWork::ChargeMallResponse::Commodity&, const HostedCheckout&)>;
  static inline Opener open;
  // Hands the page on; false when nothing in the scene takes it.
  static bool Open(const NetWork::ChargeMallResponse::Commodity& commodity, const HostedCheckout& page) {
    if (!open) return false;
    open(commodity, page);
    return true;
  }
};

}  // namespace NetWorkPayC
