#pragma once
// Sends payment-centre requests (one in flight per path, or per order for a query), retried
// while attempts remain when the transfer itself failed, with the raw answer text handed to the
// request's callback (or a failed envelope made here when the server answered with an HTTP
// error). A charge that went out is never sent again (see RequestBase::sendOnce).

#include <memory>
#include <optional>
#include <string>

#include "net/RequestSender.h"
#include "pay/PayCenterRequest.h"

namespace NetWorkPayC {

class PayCenterManager : public NetWork::RequestSender<PayCenterManager, PayCenterRequest> {
 public:
  static constexpr const char* APIVersion = "v1";
  static inline std::string APIURL;

  void _Awake() override;
  void Start() override;

  static const char* Name() { return "PayCenterManager"; }
  // A transfer that failed reaches no callback: the caller hears of the last one by OnNoAnswer.
  static constexpr bool kTellsNoAnswer = true;
  std::optional<Platform::HttpRequestData> Build(PayCenterRequest& request);
  void NotBuilt(PayCenterRequest&) {}
  bool DoResponse(PayCenterRequest& request, const Platform::HttpResponseData& http);
  // The envelope handed over for an HTTP error status.
  static std::string SyntheticErrorAnswer(const std::string& errorText);
  // What an answer's log line says: its status and the order it names, never the rest (a
  // launch answer holds the checkout address with its page token).
  static std::string AnswerSummary(const std::string& body);
};

}  // namespace NetWorkPayC
