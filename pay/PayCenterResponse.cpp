/*
 * Formats an answer's error, with its code or as a line for the user.
 */
#include "pay/PayCenterResponse.h"

#include <fmt/format.h>

namespace NetWorkPayC {

std::string PayCenterResponse::ErrorString() const {
  if (!error) return {};
  return fmt::format("error_code={0},error_msg={1}", error->error_code, error->error_msg);
}

std::string PayCenterResponse::ErrorStringToUser() const {
  // A success message must not be shown as the reason for a failure.
  if (!error || error->error_msg.find("Request Successfully") != std::string::npos) return "Charge Failed";
  return error->error_msg;
}

}  // namespace NetWorkPayC
