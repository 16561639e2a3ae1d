/*
 * Builds and signs a payment-centre request as a query string, a form or a JSON body. Post and Get
 * hand the shared object to PayCenterManager, whose Build calls BuildHttpRequest to pick one of
 * the three. Each path refreshes the timestamp before signing, because the signature covers it.
 * Building changes Params and `signature` in place, so a retry carries a new time and signature
 * but keeps the nonce added by the constructor.
 */
#include "pay/PayCenterRequest.h"

#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "net/Base64.h"
#include "net/DebugLog.h"
#include "net/HashUtils.h"
#include "net/HelperFuncs.h"
#include "net/SecureRandom.h"
#include "net/ServerTimeTool.h"
#include "pay/FunctionDefine.h"
#include "pay/PayCenterManager.h"

namespace NetWorkPayC {

using NetWork::DebugLog;
using NetWork::RequestParam;

namespace {
constexpr const char* kTimestamp = "timestamp";
}

// The app key and user id are fixed here, so a later change in FunctionDefine does not reach this
// request, whereas the secret is read at each build. Without an instance the key is empty and the
// user id 0.
PayCenterRequest::PayCenterRequest(Callback onResult)
    : PayCenterRequest(FunctionDefine::Instance ? FunctionDefine::Instance->payCenterAppKey : std::string(),
                       FunctionDefine::Instance ? FunctionDefine::Instance->userId : 0, std::move(onResult)) {}

PayCenterRequest::PayCenterRequest(const std::string& appKey, int userId, Callback onResult)
    : RequestBase(0, defTimeOut), OnResult(std::move(onResult)) {
  AddParam("nonce", CreateNoncestr());
  AddParam("app_key", appKey);
  AddParam("app_user_id", userId);
}

void PayCenterRequest::Post() {
  // The lock fails for a request no shared_ptr owns, such as one on the stack. Nothing is sent
  // then and OnResult is not called; the log line is the only sign.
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
  // Never the engine's generator: it starts alike in every start, and so would the nonces.
  return NetWork::SecureRandom::Text(16, nonceChars);
}

void PayCenterRequest::AutoTimestampParam() {
  int32_t now = NetWork::ServerTimeTool::ServerTimeSpanSecondsInt32();
  // Overwriting in place matters on a retry: appending again would leave the old timestamp beside
  // the new one in the signed text and the query.
  for (auto& p : Params)
    if (p.key == kTimestamp) {
      p.value = now;  // every attempt is signed with a fresh time
      return;
    }
  AddParam(kTimestamp, now);
}

void PayCenterRequest::GenSignature(const std::string& appSecret) {
  // This reorders Params itself, so GenGetParams, which loops over it afterwards, writes the query
  // in key order too.
  RequestParam::SortByKey(Params);
  Sign(Params, appSecret);
}

void PayCenterRequest::Sign(const std::vector<RequestParam>& sorted, const std::string& appSecret) {
  std::string text;
  for (const auto& p : sorted) {
    if (!p.HasValue()) continue;
    // No separator stands between key and value, and the "&" stays after the last pair. For a=1
    // this adds "YQ==MQ==&", and the secret follows directly.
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
    // Skips the same parameters as Sign does; sending one that was left out of the signed text
    // would make the two disagree.
    if (!p.HasValue()) continue;
    // Values are percent-encoded ("&" becomes "%26"); the server decodes before it verifies.
    query += "&" + p.key + "=" + NetWork::HelperFuncs::UrlEncode(p.Text());
  }
  return query;
}

std::vector<Platform::HttpFormField> PayCenterRequest::SetFormFields(const std::string& appSecret) {
  AutoTimestampParam();
  std::vector<Platform::HttpFormField> fields;
  for (const auto& p : Sendable("HttpRequest WWWForm 错误")) fields.push_back(Platform::HttpFormField::Text(p.key, p.Text()));
  // The signature is not a member of Params, so it never becomes part of its own input; it is
  // added as a field once it is known.
  GenSignature(appSecret);
  fields.push_back(Platform::HttpFormField::Text(SignatureName, signature));
  return fields;
}

namespace {

std::string JsonText(const std::string& s) {
  // Dumping a lone string yields it quoted and escaped, and bytes that are not UTF-8 are replaced
  // instead of throwing.
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The member's JSON value, written with the very text the signature is made of (a number as
// its default text, not re-rendered by the JSON writer); none for a value JSON cannot carry.
std::optional<std::string> JsonValue(const RequestParam& p) {
  return std::visit(
      [&](const auto& v) -> std::optional<std::string> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return JsonText(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return std::string(v ? "true" : "false");
        } else if constexpr (std::is_floating_point_v<T>) {
          // NaN and the infinities have no JSON literal.
          if (!std::isfinite(v)) return std::nullopt;
          return p.Text();
        } else {
          return p.Text();
        }
      },
      p.value);
}

}  // namespace

std::string PayCenterRequest::GenPostJsonData(const std::string& appSecret) {
  AutoTimestampParam();
  std::vector<RequestParam> sendable;
  for (const auto& p : Sendable("PayCenterRequest GenPostData 错误")) {
    // Dropping these here keeps them out of both the body and the signature, and makes the
    // dereference of JsonValue below valid for each member.
    if (!JsonValue(p)) {
      DebugLog::LogError("PayCenterRequest Wrong WWWForm Field key=" + p.key);
      continue;
    }
    sendable.push_back(p);
  }
  // A key added twice is one member of the body (its last value), so that is what is signed.
  std::vector<RequestParam> members = RequestParam::OnePerKey(sendable);
  std::string body = "{";
  // Each member ends with a comma because the signature always follows as the last one. With no
  // members the body is still well formed: {"signature":"..."}.
  for (const auto& m : members) body += JsonText(m.key) + ":" + *JsonValue(m) + ",";
  RequestParam::SortByKey(Params);
  // Sorting comes after the body is written, so only the signed text is in key order; the body
  // keeps the order OnePerKey gave.
  RequestParam::SortByKey(members);
  Sign(members, appSecret);
  return body + JsonText(SignatureName) + ":" + JsonText(signature) + "}";
}

Platform::HttpRequestData PayCenterRequest::BuildHttpRequest(const std::string& apiRoot, const std::string& appSecret) {
  Platform::HttpRequestData r = Skeleton(apiRoot);
  // GET is tested first, so useRawData has no effect on a GET request.
  if (isGet) {
    r.url += "?" + GenGetParams(appSecret);
  } else if (useRawData) {
    r.hasRawBody = true;
    r.rawBody = GenPostJsonData(appSecret);
    r.headers.emplace_back("Content-Type", "application/json");
  } else {
    r.form = SetFormFields(appSecret);
  }
  return r;
}

}  // namespace NetWorkPayC
