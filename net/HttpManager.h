#pragma once
// Sends backend requests: composes the URL under the API root, adds the fixed headers, sends
// through the HTTP client, shows and hides the waiting indicator, drops a second request to a
// path already in flight, retries what was not handled and hands the answer, as a Response, to
// the request's callback. It polls the HTTP client once per frame, so answers arrive on the
// main thread.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/HttpRequest.h"
#include "platform/http/HttpClient.h"
#include "ui/InstanceMonoBase.h"

namespace NetWork {

class HttpManager : public Korvane::Utils::InstanceMonoBase<HttpManager> {
 public:
  static inline std::string GSAPIURL;
  static inline std::vector<std::pair<std::string, std::string>> headers;
  static inline std::set<std::string> uniqueAPIs;
  static inline const std::set<std::string> noHandleResponseAPIs{"client/report"};
  static inline const std::set<std::string> callbackPopupNoticeAPIs{"game/start"};
  static inline const std::set<std::string> ignorePopupNoticeAPIs{"rank/info", "history/match"};

  // Dropped unless the request may be sent and a manager exists.
  static void Post(const std::shared_ptr<HttpRequest>& request);
  static void Get(const std::shared_ptr<HttpRequest>& request);
  void PostRequest(const std::shared_ptr<HttpRequest>& request);
  void GetRequest(const std::shared_ptr<HttpRequest>& request);
  // True when the path is in flight; otherwise marks it so and answers false.
  bool IsUniqued(const HttpRequest& request);
  static void SendClientLogError(const std::string& info, int type);

  // The client to send through; the process-wide one when not set.
  std::shared_ptr<Platform::HttpClient> client;

  void _Awake() override;
  void Start() override;
  void Update() override;

  // Handled or not; not handled is what makes a retry.
  bool DoResponse(HttpRequest& request, const Platform::HttpResponseData& http);

 private:
  Platform::HttpClient& Client();
  Engine::Routine SendRoutine(std::shared_ptr<HttpRequest> request);
  Engine::Routine RetryRoutine(std::shared_ptr<HttpRequest> request);
  void Send(const std::shared_ptr<HttpRequest>& request);
  void OnRequestFinished(const std::shared_ptr<HttpRequest>& request, const Platform::HttpResponseData& http);
  static BackendKeys Keys();
  static void ShowWaittingUI(const HttpRequest& request);
  static void HideWaittingUI(const HttpRequest& request);
};

}  // namespace NetWork
