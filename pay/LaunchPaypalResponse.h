/*
 * Declares the JSON record of a PayPal answer, in which the nested Monitor list is registered
 * before Data because Data's own registration has a Monitor among its members, and the response
 * macro comes last.
 */
#pragma once
// The payment centre's answer to a PayPal launch.

#include <string>
#include <vector>

#include "pay/PayCenterResponse.h"

namespace NetWorkPayC {

class LaunchPaypalResponse : public PayCenterResponse {
 public:
  struct Monitor {
    std::vector<std::string> sub_string;
  };
  struct Data {
    std::string step;
    std::string order_no;
    std::string app_order_id;
    std::string url;
    int status = 0;
    Monitor monitor;
  };
  Data data;
};
KORVANE_JSON_RECORD(LaunchPaypalResponse::Monitor, sub_string)
KORVANE_JSON_RECORD(LaunchPaypalResponse::Data, step, order_no, app_order_id, url, status, monitor)
KORVANE_PAYC_RESPONSE(LaunchPaypalResponse)

}  // namespace NetWorkPayC
