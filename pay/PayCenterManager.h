#pragma once
// Sends payment-centre requests: one at a time per path, retried while attempts remain when the
// transfer itself failed, with the raw answer text handed to the request's callback (or a
// failed envelope made here when the server answered with an HTTP error). Polls the HTTP client
// once per frame, so answers arrive on the main thread.

#include <memory>
#include <set>
#include <string>

#include "pay/PayCenterRequest.h"
#include "platform/http/HttpClient.h"
#include "ui/InstanceMonoBase.h"

namespace NetWorkPayC {

class PayCenterManager : public Korvane::Utils::InstanceMonoBase<PayCenterManager> {
 public:
  static constexpr const char* APIVersion = "v1";
  static inline std::string APIURL;
  static inline std::set<std::string> uniqueAPIs;

  static void Post(const std::shared_ptr<PayCenterRequest>& request);
  static void Get(const std::shared_ptr<PayCenterRequest>& request);
  void PostRequest(const std::shared_ptr<PayCenterRequest>& request);
  void GetRequest(const std::shared_ptr<PayCenterRequest>& request);
  bool IsUniqued(const PayCenterRequest& request);

  // The client to send through; the process-wide one when not set.
  std::shared_ptr<Platform::HttpClient> client;

  void _Awake() override;
  void Start() override;
  void Update() override;

  bool DoResponse(PayCenterRequest& request, const Platform::HttpResponseData& http);
  // The envelope handed over for an HTTP error status.
  static std::string SyntheticErrorAnswer(const std::string& errorText);

 private:
  Platform::HttpClient& Client();
  Engine::Routine SendRoutine(std::shared_ptr<PayCenterRequest> request);
  Engine::Routine RetryRoutine(std::shared_ptr<PayCenterRequest> request);
  void Send(const std::shared_ptr<PayCenterRequest>& request);
  void OnRequestFinished(const std::shared_ptr<PayCenterRequest>& request, const Platform::HttpResponseData& http);
  static void ShowWaittingUI(const PayCenterRequest& request);
  static void HideWaittingUI(const PayCenterRequest& request);
};

}  // namespace NetWorkPayC
