#pragma once
// What a server's answer says of one order, read strictly: only an answer that names the order
// it was asked about (by order number or by our own order id) counts for that order, and only
// one that says the order failed or was cancelled ends it unpaid. An HTTP error, an answer that
// does not parse, one about another order or an unknown order says nothing: the order stays
// pending and is asked after again.

#include <memory>
#include <optional>
#include <string>

namespace NetWork {
class Response;
}

namespace NetWorkPayC {

enum class OrderVerdict {
  Paid,     // status 3
  Ended,    // failed, cancelled or refunded: ends the order unpaid
  Open,     // known, not paid yet (made, paying, being refunded)
  Unknown,  // no answer about this order
};

struct OrderAnswer {
  OrderVerdict verdict = OrderVerdict::Unknown;
  std::optional<int> status;  // the order state, when the answer named the order
  std::string order_no;       // the server's number for the order, when the answer gave one
  std::string why;            // for the log, when the verdict is Unknown
  std::optional<int> errorCode;
  std::string errorMsg;

  static OrderVerdict OfStatus(int status);
  // A payment-centre order query's answer, for the order asked about by `orderNo` or, when
  // that is empty, by `appOrderId`.
  static OrderAnswer OfQuery(const std::string& text, const std::string& orderNo, const std::string& appOrderId);
  // The backend's web checkout commit answer, for order `orderId`.
  static OrderAnswer OfCommit(const std::shared_ptr<NetWork::Response>& response, const std::string& orderId);
};

}  // namespace NetWorkPayC
