#include "net/HttpRequest.h"

#include <cstdlib>
#include <ctime>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "net/AESUtils.h"
#include "net/DebugLog.h"
#include "net/HashUtils.h"
#include "net/HelperFuncs.h"
#include "net/HttpManager.h"
#include "net/ServerTimeTool.h"

namespace NetWork {

namespace {
constexpr const char* kTimestamp = "timestamp";

}  // namespace

HttpRequest::HttpRequest(Callback onResult) : RequestBase(1.0f, defTimeOut), OnResult(std::move(onResult)) {}

std::string HttpRequest::TimezoneOf(long utcOffsetSeconds) {
  return std::to_string(utcOffsetSeconds / 3600);  // whole hours, toward zero (+5:30 gives 5)
}

const std::string& HttpRequest::Timezone() {
  // Worked out on first use and kept for the life of the process, so a later change of zone is not
  // noticed.
  static const std::string zone = [] {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_gmtoff includes daylight saving, so the hour count can differ between summer and winter.
    std::string z = TimezoneOf(tm.tm_gmtoff);
    DebugLog::Log("本地时区 => UTC：" + z);
    return z;
  }();
  return zone;
}

void HttpRequest::AddLoginParams(const std::string& distinct_id) {
  AddParam("timezone", Timezone());
  AddParam("language", Engine::Application::systemLanguage());
  AddParam("distinct_id", distinct_id);
}

void HttpRequest::UseGZipCompress() {
  zip = true;
  AddParam("gz_compress", 1);
}

void HttpRequest::UseEncrypt() {
  isEncrypt = true;
  // Sealing happens only in the raw-body branch of BuildHttpRequest, so encryption needs the JSON
  // form.
  useRawData = true;
}

// Pins the time: AutoTimestampParam adds nothing once the key is present. Call it before the first
// build, since it appends and does not replace.
void HttpRequest::SetNotUpdateTimestamp(int64_t ts) { AddParam(kTimestamp, ts); }

void HttpRequest::Post() {
  // lock() gives null when no shared_ptr owns the request, so that case is logged, where
  // shared_from_this() would throw.
  if (auto self = weak_from_this().lock()) {
    HttpManager::Post(self);
  } else {
    DebugLog::LogError("HttpRequest Post api=" + api + " error: the request is not a shared object");
  }
}

void HttpRequest::Get() {
  if (auto self = weak_from_this().lock()) {
    HttpManager::Get(self);
  } else {
    DebugLog::LogError("HttpRequest Get api=" + api + " error: the request is not a shared object");
  }
}

void HttpRequest::AutoTimestampParam() {
  for (const auto& p : Params)
    if (p.key == kTimestamp) return;  // retries resend the first attempt's time
  AddParam(kTimestamp, ServerTimeTool::ServerTimeSpanSecondsInt32());
}

int64_t HttpRequest::GetParamTimeStamp() const {
  for (const auto& p : Params) {
    if (p.key != kTimestamp) continue;
    const std::string text = p.Text();
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "170" is taken, while "170s" or an empty text is passed
    // over and the server time serves instead.
    if (end && *end == '\0' && !text.empty()) return v;
  }
  return ServerTimeTool::ServerTimeSpanSecondsInt32();
}

void HttpRequest::GenSignature(const BackendKeys& keys) {
  RequestParam::SortByKey(Params);
  Sign(Params, keys);
}

void HttpRequest::Sign(const std::vector<RequestParam>& sorted, const BackendKeys& keys) {
  std::string text;
  bool first = true;
  for (const auto& p : sorted) {
    // Null values are left out here and by the builders alike, so the signed text does not name a
    // parameter that was not sent.
    if (p.key == "file" || !p.HasValue()) continue;
    std::string value = p.Text();
    if (isGet && p.key.find("picture") != std::string::npos) {
      std::string escaped;
      for (char c : value) escaped += c == '&' ? std::string("%26") : std::string(1, c);
      value = escaped;
    }
    if (!first) text += '&';
    first = false;
    text += p.key + "=" + value;
  }
  // The key follows the last value with no separator: a=1 and b=2 sign as "a=1&b=2" plus authKey.
  // This member therefore contains the secret and must stay out of logs.
  signature = text + keys.authKey;
  signatured = HashUtils::Sha1Hex(signature);
  // The signed text holds the secret: only the path and the digest go to the log.
  if (needLog >= 1) DebugLog::Log(DebugLog::Wrap(DebugLog::HttpRequest, "GenSignature api=" + api));
}

std::string HttpRequest::GenGetParams(const BackendKeys& keys) {
  AutoTimestampParam();
  GenSignature(keys);
  std::string query = std::string(SignatureName) + "=" + signatured;
  for (const auto& p : Params) {
    if (!p.HasValue()) continue;
    // Values are percent-encoded ("&" becomes "%26"); servers decode before they verify.
    query += "&" + p.key + "=" + HelperFuncs::UrlEncode(p.Text());
  }
  return query;
}

std::vector<Platform::HttpFormField> HttpRequest::SetFormFields(const BackendKeys& keys) {
  AutoTimestampParam();
  std::vector<Platform::HttpFormField> fields;
  for (const auto& p : Sendable("HttpRequest WWWForm 错误")) fields.push_back(Platform::HttpFormField::Text(p.key, p.Text()));
  if (fileData) {
    Platform::HttpFormField f;
    f.name = "file";
    f.value = *fileData;
    f.isBinary = true;
    f.fileName = "file";
    fields.push_back(std::move(f));
  }
  GenSignature(keys);
  fields.push_back(Platform::HttpFormField::Text(SignatureName, signatured));
  return fields;
}

std::string HttpRequest::GenPostJsonData(const BackendKeys& keys) {
  AutoTimestampParam();
  std::vector<RequestParam> sendable = Sendable("HttpRequest GenPostData 错误");
  // A key added twice is one member of the body (its last value), so that is what is signed.
  std::vector<RequestParam> members = RequestParam::OnePerKey(sendable);
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& m : members) j[m.key] = m.Text();
  RequestParam::SortByKey(Params);
  RequestParam::SortByKey(members);
  Sign(members, keys);
  j[SignatureName] = signatured;
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<std::string> HttpRequest::CheckUseEncryptData(const std::string& json, const BackendKeys& keys) {
  if (!keys.isOpenMessageEncrypt || !isEncrypt) return json;
  auto sealed = AESUtils::AESEncrypt(keys.messageEncryptKey, json);
  if (!sealed) return std::nullopt;
  // Compression comes after encryption, so a reader has to decompress first and then decrypt.
  std::string e = HelperFuncs::ZipCompress(*sealed);
  if (e.empty()) return std::nullopt;
  // GenPostJsonData has already put a timestamp in Params, so the envelope normally repeats the
  // one inside the body.
  int64_t t = GetParamTimeStamp();
  encryptSignature = "encrypted=" + e + "&timestamp=" + std::to_string(t) + keys.authKey;
  encryptSignatured = HashUtils::Sha1Hex(encryptSignature);
  nlohmann::ordered_json env = nlohmann::ordered_json::object();
  env["encrypted"] = e;
  env["timestamp"] = t;
  env[SignatureName] = encryptSignatured;
  return env.dump();
}

std::optional<Platform::HttpRequestData> HttpRequest::BuildHttpRequest(const std::string& apiRoot,
                                                                       const BackendKeys& keys) {
  Platform::HttpRequestData r = Skeleton(apiRoot);
  if (isGet) {
    r.url += "?" + GenGetParams(keys);
  } else if (useRawData) {
    auto body = CheckUseEncryptData(GenPostJsonData(keys), keys);
    if (!body) return std::nullopt;
    r.hasRawBody = true;
    r.rawBody = std::move(*body);
    r.headers.emplace_back("Content-Type", "application/json");
  } else {
    r.form = SetFormFields(keys);
  }
  return r;
}

}  // namespace NetWork
