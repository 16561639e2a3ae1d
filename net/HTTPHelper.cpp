#include "net/HTTPHelper.h"

#include <fmt/format.h>

namespace NetWork {

std::string HTTPHelper::ToRequestErrorString(const Platform::HttpResponseData& request) {
  // The client keeps no stack trace, so the line after the message stays empty.
  std::string error = request.error.empty() ? "No Exception" : request.error + "\n";
  return fmt::format("result={0}, error={1}", Platform::HttpRequestStateName(request.state), error);
}

std::string HTTPHelper::ToHTTPResponseErrorString(const Platform::HttpResponseData& response) {
  return fmt::format("Request Successfully, but server error. Status Code: {0}-{1}, Text: {2}", response.statusCode,
                     response.statusMessage, response.body);
}

}  // namespace NetWork
