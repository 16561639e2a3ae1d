/*
 * Turns HTTP outcomes into text for error messages and the log. The two error formatters only fill
 * a template, while ForLog parses the answer, edits the tree and writes it out again, so spacing
 * and key order can differ from what the server sent.
 */
#include "net/HTTPHelper.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ui/JsonHelper.h"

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

namespace {
void StripQueries(nlohmann::json& j) {
  if (j.is_string()) {
    // This refers to the string inside j, so the shortened text is built in full before the
    // assignment replaces it.
    const std::string& s = j.get_ref<const std::string&>();
    if (s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0)
      if (size_t q = s.find('?'); q != std::string::npos) j = s.substr(0, q) + "?...";
  } else if (j.is_structured()) {
    // Iterating an object yields its values, so keys are left as they are.
    for (auto& item : j) StripQueries(item);
  }
}
}  // namespace

std::string HTTPHelper::ForLog(const std::string& json) {
  // Nested absurdly deep, it would cost a deep recursion to walk.
  if (!Korvane::Utils::JsonHelper::NestingWithin(json))
    return "(" + std::to_string(json.size()) + " bytes nested too deep)";
  // With false here, bad text gives a discarded value instead of an exception.
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded()) return "(" + std::to_string(json.size()) + " bytes that are not JSON)";
  StripQueries(j);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace NetWork
