#pragma once
// Launches a PayPal payment; the caller adds the order's parameters.

#include "pay/PayCenterRequest.h"

namespace NetWorkPayC {

class LaunchPaypalRequest : public PayCenterRequest {
 public:
  static constexpr const char* Path = "payments/paypal";
  explicit LaunchPaypalRequest(Callback onResult = nullptr) : PayCenterRequest(std::move(onResult)) {
    api = Path;
    repeat = 5;
    repeatSpace = 1.0f;
  }
};

}  // namespace NetWorkPayC
