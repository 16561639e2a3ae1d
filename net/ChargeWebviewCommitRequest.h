#pragma once
// Tells the backend that the hosted checkout reached an end address; retried quietly, since
// the answer decides whether the coins are credited.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeWebviewCommitRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "charge/webview/commit";

  ChargeWebviewCommitRequest(const std::string& order_id, const std::string& end_url, const std::string& url_params,
                             Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("order_id", order_id);
    if (!end_url.empty()) AddParam("end_url", end_url);
    if (!url_params.empty()) AddParam("url_params", url_params);
    repeat = 5;
    repeatSpace = 0;
    timeout = 150;
    CallOnceWhenError = true;
    orderParam = "order_id";  // in flight per order: the flow's commit and the reconciler's may meet
  }
};

}  // namespace NetWork
