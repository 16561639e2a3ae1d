/*
 * Carries the outcome of a hosted checkout commit in one Data record: the order's identity, status
 * and step, error details, balances and the adjust data. The class holds no logic of its own; the
 * macros at the end list the fields that take part in JSON.
 */
#pragma once
// The backend's verdict on a hosted checkout that reached an end address.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/AdjustData.h"
#include "net/Balance.h"
#include "net/Response.h"

namespace NetWork {

class ChargeWebviewCommitResponse : public Response {
 public:
  struct Data {
    std::string step;
    int charge_id = 0;
    int status = 0;
    std::string order_id;
    Balance balance;
    int64_t user_id = 0;
    int id = 0;
    std::string error;
    int error_handle = 0;
    // Optional, so an answer without an activity can be told from one whose id is 0.
    std::optional<int> charge_activity_id;
    Balance charge_amount;
    std::string channel;
    std::string net_amount;
    AdjustData adjust;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(ChargeWebviewCommitResponse::Data, step, charge_id, status, order_id, balance, user_id, id, error,
                    error_handle, charge_activity_id, charge_amount, channel, net_amount, adjust)
KORVANE_JSON_RESPONSE(ChargeWebviewCommitResponse, data)

}  // namespace NetWork
