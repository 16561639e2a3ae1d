/*
 * Supplies the payment-centre side of the shared request sender: the API root, the signed request
 * and the judgement of each transfer. Start composes APIURL, which Build reads, so Start has to
 * run before the first request is built. DoResponse returns false when no usable answer came,
 * leaving the callback untouched, and true once an answer, real or made here, has been handed
 * over.
 */
#include "pay/PayCenterManager.h"

#include <nlohmann/json.hpp>

#include "net/HTTPHelper.h"
#include "ui/JsonHelper.h"
#include "pay/FunctionDefine.h"

namespace NetWorkPayC {

using NetWork::DebugLog;

void PayCenterManager::_Awake() { ClearInFlight(); }

void PayCenterManager::Start() {
  auto fd = FunctionDefine::Instance;
  APIURL = (fd ? fd->payCenterUrl : std::string()) + "/api/" + APIVersion;
}

std::optional<Platform::HttpRequestData> PayCenterManager::Build(PayCenterRequest& request) {
  auto fd = FunctionDefine::Instance;
  return request.BuildHttpRequest(APIURL, fd ? fd->payCenterAppSecret : std::string());
}

std::string PayCenterManager::SyntheticErrorAnswer(const std::string& errorText) {
  nlohmann::ordered_json error = nlohmann::ordered_json::object();
  // No server code exists for this case, so 0 fills the field. It is the envelope's status 0 that
  // marks failure, since PayCenterResponse::IsFailed accepts only 1 as success.
  error["error_code"] = 0;
  error["error_msg"] = errorText;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["info"] = "";
  j["status"] = 0;
  j["error"] = error;
  // By default dump throws on bytes that are not UTF-8; replacing them lets the error text through
  // whatever it holds.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string PayCenterManager::AnswerSummary(const std::string& body) {
  std::string status = "none", order;
  if (!Korvane::Utils::JsonHelper::NestingWithin(body)) return "status=" + status;
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_object()) {
    // This is the envelope's status, not the order's state inside `data`. A body
    // {"status":1,"data":{"order_no":"A7"}} is logged as "status=1 order_no=A7"; one that does not
    // parse gives "status=none".
    if (auto s = j.find("status"); s != j.end() && s->is_number_integer()) status = std::to_string(s->get<int>());
    if (auto d = j.find("data"); d != j.end() && d->is_object())
      if (auto o = d->find("order_no"); o != d->end() && o->is_string()) order = o->get<std::string>();
  }
  return "status=" + status + (order.empty() ? std::string() : " order_no=" + order);
}

bool PayCenterManager::DoResponse(PayCenterRequest& request, const Platform::HttpResponseData& http) {
  const std::string& path = request.api;
  if (!http.Finished()) {
    DebugLog::LogWarning(
        DebugLog::Wrap(DebugLog::HttpWarning, "[" + path + "]: " + NetWork::HTTPHelper::ToRequestErrorString(http)));
    return false;
  }
  if (http.IsSuccessStatus()) {
    // An answer that did not arrive whole (cut short, garbled on the way) tells nothing, as a
    // failed transfer tells nothing: tried again like one. Taking it as the server's word would
    // lose an order the server did take — a card charged at once whose number never arrived.
    if (!nlohmann::json::accept(http.body)) {
      DebugLog::LogWarning(DebugLog::Wrap(DebugLog::HttpWarning, "[" + path + "]: the answer could not be read"));
      return false;
    }
    DebugLog::Log(DebugLog::Wrap(DebugLog::HttpResponse, "[" + path + "] " + AnswerSummary(http.body)));
    if (request.OnResult) request.OnResult(http.body);
    return true;
  }
  std::string error = NetWork::HTTPHelper::ToHTTPResponseErrorString(http);
  DebugLog::LogWarning(DebugLog::Wrap(DebugLog::HttpWarning, "[" + path + "]: " + error));
  // An HTTP error counts as answered, so it is not retried. The callback gets an envelope that
  // reads as failed, which OrderAnswer::OfQuery turns into Unknown, not into an ended order.
  if (request.OnResult) request.OnResult(SyntheticErrorAnswer(error));
  return true;
}

}  // namespace NetWorkPayC
