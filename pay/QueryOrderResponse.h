/*
 * Gives the order query's JSON answer a typed form: callers parse the text into it, check
 * IsFailed() first, and only then read data.status and data.order_no.
 */
#pragma once
// The state of a payment-centre order.

#include <string>
#include <vector>

#include "pay/PayCenterResponse.h"

namespace NetWorkPayC {

class QueryOrderResponse : public PayCenterResponse {
 public:
  struct Data {
    std::string request_id;
    std::string order_no;
    std::string app_order_id;
    std::string currency;
    // The money fields stay text, so parsing them brings in no floating-point rounding.
    std::string amount;
    std::string fee;
    std::string net_amount;
    int status = 0;  // a QueryOrderState value
    std::string created_at;
    std::string pay_at;
  };
  Data data;
};
KORVANE_JSON_RECORD(QueryOrderResponse::Data, request_id, order_no, app_order_id, currency, amount, fee, net_amount,
                    status, created_at, pay_at)
KORVANE_PAYC_RESPONSE(QueryOrderResponse)

}  // namespace NetWorkPayC
