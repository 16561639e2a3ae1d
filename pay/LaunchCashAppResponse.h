/*
 * Declares the JSON record of a Cash App answer, in which the nested Monitor list is registered
 * before Data because Data's own registration has a Monitor among its members, and the response
 * macro comes last.
 */
#pragma once
// The payment centre's answer to a Cash App launch.

#include <string>
#include <vector>

#include "pay/PayCenterResponse.h"

namespace NetWorkPayC {

class LaunchCashAppResponse : public PayCenterResponse {
 public:
  struct Monitor {
    std::vector<std::string> sub_string;
  };
  struct Data {
    std::string step;
    std::string order_no;
    std::string app_order_id;
    std::string url;
    Monitor monitor;
  };
  Data data;
};
KORVANE_JSON_RECORD(LaunchCashAppResponse::Monitor, sub_string)
KORVANE_JSON_RECORD(LaunchCashAppResponse::Data, step, order_no, app_order_id, url, monitor)
KORVANE_PAYC_RESPONSE(LaunchCashAppResponse)

}  // namespace NetWorkPayC
