#include "pay/PayCenterRequest.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "net/Base64.h"
#include "net/DebugLog.h"
#include "net/HashUtils.h"
#include "net/HelperFuncs.h"
#include "net/ServerTimeTool.h"
#include "pay/FunctionDefine.h"
#include "pay/PayCenterManager.h"

namespace NetWorkPayC {

using NetWork::DebugLog;
using NetWork::RequestParam;

namespace {
constexpr const char* kTimestamp = "timestamp";
}

PayCenterRequest::PayCenterRequest(Callback onResult)
    : PayCenterRequest(FunctionDefine::Instance ? FunctionDefine::Instance->payCenterAppKey : std::string(),
                       FunctionDefine::Instance ? FunctionDefine::Instance->userId : 0, std::move(onResult)) {}

PayCenterRequest::PayCenterRequest(const std::string& appKey, int userId, Callback onResult)
    : OnResult(std::move(onResult)) {
  AddParam("nonce", CreateNoncestr());
  AddParam("app_key", appKey);
  AddParam("app_user_id", userId);
}

void PayCenterRequest::AddParam(std::string key, NetWork::ParamValue value) {
  Params.push_back({std::move(key), std::move(value)});
}

void PayCenterRequest::Post() {
  if (auto self = weak_from_this().lock()) {
    PayCenterManager::Post(self);
  } else {
    DebugLog::LogError("PayCenterRequest Post api=" + api + " error: the request is not a shared object");
  }
}

void PayCenterRequest::Get() {
  if (auto self = weak_from_this().lock()) {
    PayCenterManager::Get(self);
  } else {
    DebugLog::LogError("PayCenterRequest Get api=" + api + " error: the request is not a shared object");
  }
}

std::string PayCenterRequest::CreateNoncestr() {
  const int n = static_cast<int>(std::strlen(nonceChars));
  std::string out;
  for (int i = 0; i < 16; ++i) out += nonceChars[Engine::Random::Range(0, n)];
  return out;
}

void PayCenterRequest::AutoTimestampParam() {
  int32_t now = NetWork::ServerTimeTool::ServerTimeSpanSecondsInt32();
  for (auto& p : Params)
    if (p.key == kTimestamp) {
      p.value = now;  // every attempt is signed with a fresh time
      return;
    }
  AddParam(kTimestamp, now);
}

void PayCenterRequest::GenSignature(const std::string& appSecret) {
  std::stable_sort(Params.begin(), Params.end(),
                   [](const RequestParam& a, const RequestParam& b) { return a.key < b.key; });
  std::string text;
  for (const auto& p : Params) {
    if (!p.HasValue()) continue;
    text += NetWork::Base64::Encode(p.key) + NetWork::Base64::Encode(p.Text()) + "&";
  }
  signature = NetWork::HashUtils::Md5Hex(text + appSecret);
  // Only the digest is logged: the signed text ends with the secret.
  DebugLog::Log(DebugLog::Wrap(DebugLog::HttpRequest, "PayCenterRequest api=" + api + " signature=" + signature));
}

std::string PayCenterRequest::GenGetParams(const std::string& appSecret) {
  AutoTimestampParam();
  GenSignature(appSecret);
  std::string query = std::string(SignatureName) + "=" + signature;
  for (const auto& p : Params) {
    if (!p.HasValue()) continue;
    // Values are percent-encoded ("&" becomes "%26"); the server decodes before it verifies.
    query += "&" + p.key + "=" + NetWork::HelperFuncs::UrlEncode(p.Text());
  }
  return query;
}

std::vector<Platform::HttpFormField> PayCenterRequest::SetFormFields(const std::string& appSecret) {
  AutoTimestampParam();
  std::vector<Platform::HttpFormField> fields;
  for (const auto& p : Params) {
    if (p.key.empty()) {
      DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Key=null");
      continue;
    }
    if (!p.HasValue()) {
      DebugLog::LogError("HttpRequest WWWForm 错误 api=" + api + " error:Value=null");
      continue;
    }
    fields.push_back(Platform::HttpFormField::Text(p.key, p.Text()));
  }
  GenSignature(appSecret);
  fields.push_back(Platform::HttpFormField::Text(SignatureName, signature));
  return fields;
}

std::string PayCenterRequest::GenPostJsonData(const std::string& appSecret) {
  AutoTimestampParam();
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& p : Params) {
    if (p.key.empty()) {
      DebugLog::LogError("PayCenterRequest GenPostData 错误 api=" + api + " error:Key=null");
      continue;
    }
    if (!p.HasValue()) {
      DebugLog::LogError("PayCenterRequest GenPostData 错误 api=" + api + " error:Value=null");
      continue;
    }
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            DebugLog::LogError("PayCenterRequest Wrong WWWForm Field key=" + p.key);
          } else {
            j[p.key] = v;
          }
        },
        p.value);
  }
  GenSignature(appSecret);
  j[SignatureName] = signature;
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Platform::HttpRequestData PayCenterRequest::BuildHttpRequest(const std::string& apiRoot, const std::string& appSecret) {
  Platform::HttpRequestData r;
  r.timeoutSeconds = timeout;
  if (isGet) {
    r.method = Platform::HttpMethod::Get;
    r.url = apiRoot + "/" + api + "?" + GenGetParams(appSecret);
  } else if (useRawData) {
    r.method = Platform::HttpMethod::Post;
    r.url = apiRoot + "/" + api;
    r.hasRawBody = true;
    r.rawBody = GenPostJsonData(appSecret);
    r.headers.emplace_back("Content-Type", "application/json");
  } else {
    r.method = Platform::HttpMethod::Post;
    r.url = apiRoot + "/" + api;
    r.form = SetFormFields(appSecret);
  }
  return r;
}

std::string PayCenterRequest::WaitingName() const {
  if (auto* t = waitParentEx.get()) return t->gameObject().name;
  return waitName_;
}

}  // namespace NetWorkPayC
