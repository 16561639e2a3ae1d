/*
 * Turns a payment-centre query text or a web checkout commit response into one OrderAnswer. Both
 * readers pass the same gates in order: the call has to succeed, the answer has to name the order
 * asked about, and only then does Named copy the state and let OfStatus judge it. A gate that
 * fails returns early with the default Unknown verdict, no status and a reason in `why`; an error
 * code and text copied before the gates still reach the caller.
 */
#include "pay/OrderAnswer.h"

#include "net/ChargeWebviewCommitResponse.h"
#include "pay/PayCenterResponse.h"
#include "pay/QueryOrderResponse.h"
#include "pay/QueryOrderState.h"

namespace NetWorkPayC {

OrderVerdict OrderAnswer::OfStatus(int status) {
  // A number outside the listed cases falls past the switch to Unknown, so a state added by the
  // server leaves an order pending instead of ending it.
  switch (static_cast<QueryOrderState>(status)) {
    case QueryOrderState::PaySuccess:
      return OrderVerdict::Paid;
    case QueryOrderState::PayFailed:
    case QueryOrderState::PayBacked:
    case QueryOrderState::PayCancel:
      return OrderVerdict::Ended;
    case QueryOrderState::Creat:
    case QueryOrderState::Paying:
    case QueryOrderState::PayBacking:
      return OrderVerdict::Open;
  }
  return OrderVerdict::Unknown;  // a state this game does not know
}

namespace {
// An answer that named its order and gave its state.
OrderAnswer Named(OrderAnswer a, int status, const std::string& orderNo) {
  a.status = status;
  a.order_no = orderNo;
  a.verdict = OrderAnswer::OfStatus(status);
  if (a.verdict == OrderVerdict::Unknown) a.why = "the order is in a state this game does not know";
  return a;
}
}  // namespace

OrderAnswer OrderAnswer::OfQuery(const std::string& text, const std::string& orderNo, const std::string& appOrderId) {
  OrderAnswer a;
  auto r = PayCenterResponse::ToObject<QueryOrderResponse>(text);
  if (r->error) {
    a.errorCode = r->error->error_code;
    a.errorMsg = r->error->error_msg;
  }
  if (r->IsFailed()) {
    a.why = "the query failed (" + r->ErrorString() + ")";
    return a;
  }
  // The app order id counts only when no order number was asked for. With both empty nothing
  // matches, even if the answer's own id is empty too.
  const bool named = orderNo.empty() ? !appOrderId.empty() && r->data.app_order_id == appOrderId
                                     : r->data.order_no == orderNo;
  if (!named) {
    a.why = "the answer is about another order (" + r->data.order_no + ")";
    return a;
  }
  return Named(a, r->data.status, r->data.order_no);
}

OrderAnswer OrderAnswer::OfCommit(const std::shared_ptr<NetWork::Response>& response, const std::string& orderId) {
  OrderAnswer a;
  if (!response) {
    a.why = "no answer";
    return a;
  }
  a.errorCode = response->code;
  a.errorMsg = response->error;
  // The cast gives null for any other response type, so an answer with code 0 can still be refused
  // below.
  auto commit = std::dynamic_pointer_cast<NetWork::ChargeWebviewCommitResponse>(response);
  if (response->code != 0 || !commit) {
    a.why = "the commit failed (code " + std::to_string(response->code) + ")";
    return a;
  }
  if (orderId.empty() || commit->data.order_id != orderId) {
    a.why = "the answer is about another order (" + commit->data.order_id + ")";
    return a;
  }
  return Named(a, commit->data.status, commit->data.order_id);
}

}  // namespace NetWorkPayC
