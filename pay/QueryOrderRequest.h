#pragma once
// Asks for the state of a payment-centre order.

#include <string>

#include "pay/PayCenterRequest.h"

namespace NetWorkPayC {

class QueryOrderRequest : public PayCenterRequest {
 public:
  static constexpr const char* Path = "client/orders/query";
  explicit QueryOrderRequest(const std::string& order_no, Callback onResult = nullptr)
      : PayCenterRequest(std::move(onResult)) {
    api = Path;
    AddParam("order_no", order_no);
    repeat = 5;
    repeatSpace = 2.0f;
    timeout = 60;
  }
};

}  // namespace NetWorkPayC
