#include "net/CraeteOrderPayCResponse.h"

#include "net/HelperFuncs.h"
#include "net/ServerTimeTool.h"

namespace NetWork {

bool CraeteOrderPayCResponse::Data::IsInRisk() const {
  return IsRiskStep() && risk_charge_end_time && ServerTimeTool::ServerTimeSpanSecondsInt32() < *risk_charge_end_time &&
         !except_risk_control;
}

std::string CraeteOrderPayCResponse::Data::GetExtraParamJson() {
  if (!extra_params) extra_params.emplace();
  const std::pair<const char*, nlohmann::json> added[] = {{"user_agent", HelperFuncs::OperatingSystem()},
                                                          {"platform", "Android"},
                                                          {"app_vesion", HelperFuncs::AppVersion()},
                                                          {"device_model", HelperFuncs::DeviceModel()},
                                                          {"mobile_uid", 0},
                                                          {"language", HelperFuncs::SystemLanguage()},
                                                          {"client_ips", 0}};
  for (const auto& [key, value] : added) {
    if (extra_params->count(key)) return {};  // a key the server already sent
    (*extra_params)[key] = value;
  }
  return nlohmann::json(*extra_params).dump();
}

}  // namespace NetWork
