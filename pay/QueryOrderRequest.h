#pragma once
// Asks for the state of a payment-centre order: by its order number, or (the server's number
// never arrived) by the application's own order id, which not every payment centre answers.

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
    orderParam = "order_no";  // in flight per order: the flows' queries and the reconciler's may meet
  }
};

class QueryOrderByAppIdRequest : public PayCenterRequest {
 public:
  explicit QueryOrderByAppIdRequest(const std::string& app_order_id, Callback onResult = nullptr)
      : PayCenterRequest(std::move(onResult)) {
    api = QueryOrderRequest::Path;
    AddParam("app_order_id", app_order_id);
    timeout = 60;
    orderParam = "app_order_id";
  }
};

}  // namespace NetWorkPayC
