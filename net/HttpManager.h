#pragma once
// Sends backend requests: composes the URL under the API root, adds the fixed headers, sends
// through the HTTP client, shows and hides the waiting indicator, keeps one request in flight
// per path (per order for the web checkout commit), retries what was not handled and hands the
// answer, as a Response, to the request's callback.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/HttpRequest.h"
#include "net/RequestSender.h"

namespace NetWork {

class HttpManager : public RequestSender<HttpManager, HttpRequest> {
 public:
  static inline std::string GSAPIURL;
  static inline std::vector<std::pair<std::string, std::string>> headers;
  static inline const std::set<std::string> noHandleResponseAPIs{"client/report"};
  static inline const std::set<std::string> callbackPopupNoticeAPIs{"game/start"};
  static inline const std::set<std::string> ignorePopupNoticeAPIs{"rank/info", "history/match"};

  // A request that may not be sent (doWithNoToken off) is dropped, and never retried.
  static bool MaySend(const HttpRequest& request) { return request.doWithNoToken; }
  static void SendClientLogError(const std::string& info, int type);

  void _Awake() override;
  void Start() override;

  static const char* Name() { return "HttpManager"; }
  // Every last failure reaches the request's callback as a negative code: no OnNoAnswer.
  static constexpr bool kTellsNoAnswer = false;
  // None when the body could not be sealed (the plain body is then never sent).
  std::optional<Platform::HttpRequestData> Build(HttpRequest& request);
  void NotBuilt(HttpRequest& request);
  // Handled or not; not handled is what makes a retry.
  bool DoResponse(HttpRequest& request, const Platform::HttpResponseData& http);

 private:
  static BackendKeys Keys();
};

}  // namespace NetWork
