#pragma once
// The payment centre's answer to an Apple Pay launch.

#include <string>
#include <vector>

#include "pay/PayCenterResponse.h"

namespace NetWorkPayC {

class LaunchApplePayResponse : public PayCenterResponse {
 public:
  struct Data {
    std::string step;
    std::string order_no;
    std::string app_order_id;
    int status = 0;
  };
  Data data;
};
KORVANE_JSON_RECORD(LaunchApplePayResponse::Data, step, order_no, app_order_id, status)
KORVANE_PAYC_RESPONSE(LaunchApplePayResponse)

}  // namespace NetWorkPayC
