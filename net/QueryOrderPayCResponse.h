/*
 * Reads an order's state, with the balance, recommended charge, verification offer and adjust data
 * nested in it, and offers accessors for the texts.
 */
#pragma once
// The state of a payment order.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/AdjustData.h"
#include "net/Balance.h"
#include "net/ChargeMallResponse.h"
#include "net/KYCOptionalInfoData.h"
#include "net/Response.h"

namespace NetWork {

class QueryOrderPayCResponse : public Response {
 public:
  struct Data {
    int id = 0;
    std::string order_no;
    std::string app_order_id;
    int charge_id = 0;
    double amount = 0;
    int status = 0;
    std::string source_name;
    Balance balance;
    double net_amount = 0;
    // Not optional: an answer without this member leaves a default Commodity, which looks the same
    // as one sent with default values.
    ChargeMallResponse::Commodity recommend_charge;
    int error_code = 0;
    std::string error_msg;
    std::string tips_msg;
    KYCOptionalInfoData kyc_info_optional;
    AdjustData adjust;

    const std::string& ChannelName() const { return source_name; }
    const std::string& ErrorMsg() const { return error_msg; }
    // Falls back to the error text: an empty tips_msg with error_msg "declined" gives "declined".
    // The reference is into this record, so it must not outlive it.
    const std::string& TipsMsg() const { return tips_msg.empty() ? error_msg : tips_msg; }
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(QueryOrderPayCResponse::Data, id, order_no, app_order_id, charge_id, amount, status, source_name,
                    balance, net_amount, recommend_charge, error_code, error_msg, tips_msg, kyc_info_optional, adjust)
KORVANE_JSON_RESPONSE(QueryOrderPayCResponse, data)

}  // namespace NetWork
