#pragma once
// The charge the deposit panel builds for one PayPal or Cash App payment.

#include <optional>
#include <string>
#include <vector>

#include "net/JsonRecord.h"

namespace NetWork {

struct DepositChargeData {
  std::string name;
  std::string method;
  std::string merchant_id;
  std::string app_order_id;
  double amount = 0;
  std::string call_back_url;
  std::string currency;
  int charge_id = 0;
};
KORVANE_JSON_RECORD(DepositChargeData, name, method, merchant_id, app_order_id, amount, call_back_url, currency,
                    charge_id)

}  // namespace NetWork
