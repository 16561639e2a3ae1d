#pragma once
// One backend request: its path, parameters and options, and the three wire forms it can take
// (query string, form fields, JSON body), each carrying a SHA-1 signature over the sorted
// parameters and the signing secret. The JSON body can travel inside an AES + zlib envelope.
// Requests are shared objects (make them with std::make_shared) so the sender can keep them
// alive across retries.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/RequestBase.h"
#include "net/Response.h"
#include "platform/http/HttpClient.h"

namespace NetWork {

// The deployment's keys a request is signed and sealed with (never logged).
struct BackendKeys {
  std::string authKey;
  bool isOpenMessageEncrypt = false;
  std::string messageEncryptKey;
};

class HttpRequest : public RequestBase, public std::enable_shared_from_this<HttpRequest> {
 public:
  using Callback = std::function<void(std::shared_ptr<Response>)>;

  static constexpr const char* SignatureName = "signature";
  static constexpr int defTimeOut = 15;
  static constexpr int userLoginTimeOut = 30;

  explicit HttpRequest(Callback onResult = nullptr);

  Callback OnResult;
  float delayReq = 0;
  bool CallOnceWhenError = false;
  int needLog = 2;
  std::optional<std::string> fileData;
  std::string signature;
  std::string signatured;
  std::string encryptSignature;
  std::string encryptSignatured;
  bool doWithNoToken = true;
  std::string waitName;
  bool zip = false;
  bool isEncrypt = false;

  void AddFile(std::string bytes) { fileData = std::move(bytes); }
  void AddLoginParams(const std::string& distinct_id);
  static const std::string& Timezone();
  static const std::string& crackTimezone() { return Timezone(); }
  static std::string TimezoneOf(long utcOffsetSeconds);
  void UseGZipCompress();
  void UseEncrypt();
  void SetNotUpdateTimestamp(int64_t ts);
  void Post();
  void Get();

  void AutoTimestampParam();
  int64_t GetParamTimeStamp() const;
  // Sorts Params and fills signature / signatured.
  void GenSignature(const BackendKeys& keys);
  std::string GenGetParams(const BackendKeys& keys);
  std::vector<Platform::HttpFormField> SetFormFields(const BackendKeys& keys);
  std::string GenPostJsonData(const BackendKeys& keys);
  std::string GenPostByteData(const BackendKeys& keys) { return GenPostJsonData(keys); }
  // The body to send: the JSON text itself, or its envelope when both switches are on; none
  // when the envelope could not be sealed (the plain body is then never sent).
  std::optional<std::string> CheckUseEncryptData(const std::string& json, const BackendKeys& keys);
  // The complete HTTP request for `apiRoot`; none when the body could not be sealed.
  std::optional<Platform::HttpRequestData> BuildHttpRequest(const std::string& apiRoot, const BackendKeys& keys);

  std::string IndicatorName() const override { return waitName; }
  float SendDelay() const override { return delayReq; }

 private:
  // Signs `sorted` (already in key order) and fills signature / signatured.
  void Sign(const std::vector<RequestParam>& sorted, const BackendKeys& keys);
};

}  // namespace NetWork
