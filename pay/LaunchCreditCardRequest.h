#pragma once
// Launches a credit-card payment; the caller adds the order's parameters.

#include "pay/PayCenterRequest.h"

namespace NetWorkPayC {

class LaunchCreditCardRequest : public PayCenterRequest {
 public:
  static constexpr const char* Path = "payments/credit_card";
  explicit LaunchCreditCardRequest(Callback onResult = nullptr) : PayCenterRequest(std::move(onResult)) {
    api = Path;
    repeat = 5;
    repeatSpace = 1.0f;
    sendOnce = true;  // a launch makes an order (a card is charged at once): tried again only if it never left
  }
};

}  // namespace NetWorkPayC
