#pragma once
// Asks for the state of a payment order.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class QueryOrderPayCRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "payment/query";
  explicit QueryOrderPayCRequest(const std::string& app_order_id, Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("app_order_id", app_order_id);
    repeat = 3;
    repeatSpace = 0;
    timeout = 60;
    CallOnceWhenError = true;
  }
};

}  // namespace NetWork
