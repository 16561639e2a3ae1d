#pragma once
// One payment-centre request. Every request carries a nonce, the app key and the user id; the
// signature is the MD5 of the sorted parameters, each key and value in Base64, followed by the
// application secret. Requests are shared objects (std::make_shared), kept alive by the sender
// across retries.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/RequestBase.h"

namespace NetWorkPayC {

class PayCenterRequest : public NetWork::RequestBase, public std::enable_shared_from_this<PayCenterRequest> {
 public:
  // Receives the raw answer text.
  using Callback = std::function<void(const std::string&)>;

  static constexpr const char* SignatureName = "signature";
  static constexpr const char* nonceChars = "abcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr int defTimeOut = 30;

  // Reads the app key and user id from FunctionDefine.
  explicit PayCenterRequest(Callback onResult = nullptr);
  PayCenterRequest(const std::string& appKey, int userId, Callback onResult);

  Callback OnResult;
  float delayRe = 0;
  std::string signature;

  // Stores "PayC_" + name, so these indicators never share a cell with the backend's.
  void SetWaitName(const std::string& name) { waitName_ = "PayC_" + name; }
  const std::string& waitName() const { return waitName_; }

  void Post();
  void Get();

  // 16 characters of nonceChars from the system's secure source.
  static std::string CreateNoncestr();
  // Sets "timestamp" to the server clock now, appending it when absent.
  void AutoTimestampParam();
  void GenSignature(const std::string& appSecret);
  std::string GenGetParams(const std::string& appSecret);
  std::vector<Platform::HttpFormField> SetFormFields(const std::string& appSecret);
  std::string GenPostJsonData(const std::string& appSecret);
  Platform::HttpRequestData BuildHttpRequest(const std::string& apiRoot, const std::string& appSecret);

  std::string IndicatorName() const override { return waitName_; }
  float SendDelay() const override { return delayRe; }

 private:
  // Signs `sorted` (already in key order) into `signature`.
  void Sign(const std::vector<NetWork::RequestParam>& sorted, const std::string& appSecret);

  std::string waitName_;
};

}  // namespace NetWorkPayC
