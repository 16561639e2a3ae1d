#pragma once
// Launches an Apple Pay payment; the caller adds the order's parameters.

#include "pay/PayCenterRequest.h"

namespace NetWorkPayC {

class LaunchApplePayRequest : public PayCenterRequest {
 public:
  static constexpr const char* Path = "payments/apple_pay";
  explicit LaunchApplePayRequest(Callback onResult = nullptr) : PayCenterRequest(std::move(onResult)) {
    api = Path;
    repeat = 5;
    repeatSpace = 1.0f;
  }
};

}  // namespace NetWorkPayC
