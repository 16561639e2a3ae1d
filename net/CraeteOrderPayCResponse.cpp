/*
 * Answers two questions about a created order: whether it is still inside its risk window, and
 * what device details go with it as JSON. The second changes the order's own extra_params, so it
 * is not a plain getter.
 */
#include "net/CraeteOrderPayCResponse.h"

#include "engine/Application.h"
#include "engine/SystemInfo.h"
#include "net/ServerTimeTool.h"

namespace NetWork {

bool CraeteOrderPayCResponse::Data::IsInRisk() const {
  // A missing end time or a set except_risk_control gives false, whatever the step says.
  return IsRiskStep() && risk_charge_end_time && ServerTimeTool::ServerTimeSpanSecondsInt32() < *risk_charge_end_time &&
         !except_risk_control;
}

std::string CraeteOrderPayCResponse::Data::GetExtraParamJson() {
  // The server may send no map at all; one is created here so the loop can fill it.
  if (!extra_params) extra_params.emplace();
  const std::pair<const char*, nlohmann::json> added[] = {{"user_agent", Engine::SystemInfo::operatingSystem()},
                                                          {"platform", "Android"},
                                                          {"app_vesion", Engine::Application::version()},
                                                          {"device_model", Engine::SystemInfo::deviceModel()},
                                                          {"mobile_uid", 0},
                                                          {"language", Engine::Application::systemLanguage()},
                                                          {"client_ips", 0}};
  // Added keys stay in extra_params, so a second call on the same Data stops at user_agent and
  // returns "".
  for (const auto& [key, value] : added) {
    if (extra_params->count(key)) return {};  // a key the server already sent
    (*extra_params)[key] = value;
  }
  // The replace handler swaps invalid UTF-8 for a substitute character, where the default handler
  // would throw.
  return nlohmann::json(*extra_params).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace NetWork
