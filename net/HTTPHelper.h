#pragma once
// The two error texts the request senders put into failed answers and warnings.

#include <string>

#include "platform/http/HttpClient.h"

namespace NetWork {

class HTTPHelper {
 public:
  // "result=<state name>, error=<client error>\n" or "... error=No Exception".
  static std::string ToRequestErrorString(const Platform::HttpResponseData& request);
  static std::string ToHTTPResponseErrorString(const Platform::HttpResponseData& response);
};

}  // namespace NetWork
