/*
 * Holds the server's answer to a new order: what to pay, where to call back, and the step that
 * tells whether risk control applies. The step tests are plain text comparisons, while IsInRisk
 * also needs the server clock.
 */
#pragma once
// The created payment order.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/KycInfo.h"
#include "net/Response.h"

namespace NetWork {

class CraeteOrderPayCResponse : public Response {
 public:
  struct Data {
    std::string app_order_id;
    double amount = 0;
    std::string call_back_url;
    std::string currency;
    int charge_id = 0;
    std::string step;
    // Compared with the server time span in seconds; when absent, IsInRisk is false.
    std::optional<int> risk_charge_end_time;
    // When true, IsInRisk is false even before the end time.
    bool except_risk_control = false;
    std::string app_data;
    std::vector<std::string> white_list;
    KycInfo kyc_info;
    // Values may be of any JSON type. GetExtraParamJson creates the map when it is absent and
    // writes into it.
    std::optional<std::map<std::string, nlohmann::json>> extra_params;

    bool IsRiskStep() const { return !step.empty() && step == "risk_control"; }
    bool IsInRisk() const;
    bool IsRiskUser() const { return step == "risk_user"; }
    // Adds the device's description to extra_params and returns them as JSON; "" on failure.
    std::string GetExtraParamJson();
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(CraeteOrderPayCResponse::Data, app_order_id, amount, call_back_url, currency, charge_id, step,
                    risk_charge_end_time, except_risk_control, app_data, white_list, kyc_info, extra_params)
KORVANE_JSON_RESPONSE(CraeteOrderPayCResponse, data)

}  // namespace NetWork
