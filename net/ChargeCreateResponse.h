#pragma once
// The answer to a charge creation: the next step and where to pay.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class ChargeCreateResponse : public Response {
 public:
  struct Monitor {
    std::vector<std::string> sub_string;
  };
  struct Data {
    std::string step;
    int charge_id = 0;
    std::string order_id;
    std::string url;
    std::optional<int> risk_charge_end_time;  // seconds
    Monitor monitor;

    bool IsRiskStep() const { return !step.empty() && step == "risk_control"; }
    // Still inside the risk window by the server clock.
    bool IsInRisk() const;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(ChargeCreateResponse::Monitor, sub_string)
KORVANE_JSON_RECORD(ChargeCreateResponse::Data, step, charge_id, order_id, url, risk_charge_end_time, monitor)
KORVANE_JSON_RESPONSE(ChargeCreateResponse, data)

}  // namespace NetWork
