#pragma once
// The two error texts the request senders put into failed answers and warnings, and what of an
// answer may go to the log.

#include <string>

#include "platform/http/HttpClient.h"

namespace NetWork {

class HTTPHelper {
 public:
  // "result=<state name>, error=<client error>\n" or "... error=No Exception".
  static std::string ToRequestErrorString(const Platform::HttpResponseData& request);
  static std::string ToHTTPResponseErrorString(const Platform::HttpResponseData& response);
  // A JSON answer as it may be logged: every web address in it without its query, which may
  // carry a page's token ("https://pay.example/checkout/7?t=..." becomes ".../checkout/7?...").
  static std::string ForLog(const std::string& json);
};

}  // namespace NetWork
