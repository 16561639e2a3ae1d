/*
 * Sends payment requests one at a time per API path and repeats those that bring no usable answer.
 * Post and Get pass a request to the instance, which reserves its path in uniqueAPIs and starts a
 * coroutine that waits and then sends. Update polls the client, and a finished transfer goes to
 * OnRequestFinished. DoResponse frees the path and decides whether the answer is final; if not,
 * and tries are left, the path is reserved again and RetryRoutine starts.
 */
#include "pay/PayCenterManager.h"

#include <nlohmann/json.hpp>

#include "net/DebugLog.h"
#include "net/HTTPHelper.h"
#include "pay/FunctionDefine.h"
#include "pay/WaittingUI.h"

namespace NetWorkPayC {

using NetWork::DebugLog;

void PayCenterManager::Post(const std::shared_ptr<PayCenterRequest>& request) {
  if (!request) return;
  if (auto m = Instance) m->PostRequest(request);
}

void PayCenterManager::Get(const std::shared_ptr<PayCenterRequest>& request) {
  if (!request) return;
  if (auto m = Instance) m->GetRequest(request);
}

void PayCenterManager::PostRequest(const std::shared_ptr<PayCenterRequest>& request) {
  if (IsUniqued(*request)) return;
  StartCoroutine(SendRoutine(request));
}

void PayCenterManager::GetRequest(const std::shared_ptr<PayCenterRequest>& request) {
  request->isGet = true;
  PostRequest(request);
}

// Tests and reserves in one call: a false result means the path now belongs to this request until
// DoResponse erases it. A second request for the same path is dropped meanwhile, without a
// callback.
bool PayCenterManager::IsUniqued(const PayCenterRequest& request) {
  if (uniqueAPIs.count(request.api)) return true;
  uniqueAPIs.insert(request.api);
  return false;
}

void PayCenterManager::_Awake() { uniqueAPIs.clear(); }

void PayCenterManager::Start() {
  auto fd = FunctionDefine::Instance;
  APIURL = (fd ? fd->payCenterUrl : std::string()) + "/api/" + APIVersion;
}

void PayCenterManager::Update() { Client().Poll(); }

Platform::HttpClient& PayCenterManager::Client() { return client ? *client : Platform::HttpService::Get(); }

void PayCenterManager::ShowWaittingUI(const PayCenterRequest& request) {
  auto ui = WaittingUI::Instance;
  if (!ui) return;
  if (auto* parent = request.waitParentEx.get()) {
    ui->Show(*parent, request.waitDesc);
  } else if (!request.waitName().empty()) {
    ui->Show(request.waitName(), request.waitParent.get(), request.waitDesc);
  }
}

void PayCenterManager::HideWaittingUI(const PayCenterRequest& request) {
  auto ui = WaittingUI::Instance;
  std::string name = request.WaitingName();
  if (ui && !name.empty()) ui->Hide(name);
}

// Takes the shared_ptr by value so that the coroutine keeps the request alive across the wait; a
// reference could dangle once the caller has returned.
Engine::Routine PayCenterManager::SendRoutine(std::shared_ptr<PayCenterRequest> request) {
  if (request->delayRe > 0) co_await Engine::WaitForSeconds(request->delayRe);
  Send(request);
}

// The pause before a retry is repeatSpace plus the request's own delayRe, since SendRoutine waits
// again.
Engine::Routine PayCenterManager::RetryRoutine(std::shared_ptr<PayCenterRequest> request) {
  if (request->repeatSpace > 0) co_await Engine::WaitForSeconds(request->repeatSpace);
  co_await SendRoutine(request);
}

void PayCenterManager::Send(const std::shared_ptr<PayCenterRequest>& request) {
  // Counts this send as used: with repeat at 5, the fifth send leaves 0 and OnRequestFinished
  // starts no further one.
  --request->repeat;
  auto fd = FunctionDefine::Instance;
  Platform::HttpRequestData built = request->BuildHttpRequest(APIURL, fd ? fd->payCenterAppSecret : std::string());
  // The callback holds a reference it can test instead of a bare this, so an answer that comes
  // after the manager is gone is dropped.
  Engine::Ref<PayCenterManager> self(this);
  Client().Send(std::move(built), [self, request](const Platform::HttpResponseData& http) {
    if (auto* m = self.get()) m->OnRequestFinished(request, http);
  });
  ShowWaittingUI(*request);
}

void PayCenterManager::OnRequestFinished(const std::shared_ptr<PayCenterRequest>& request,
                                         const Platform::HttpResponseData& http) {
  HideWaittingUI(*request);
  Engine::Ref<PayCenterManager> self(this);
  if (DoResponse(*request, http)) return;
  if (!self) return;  // the callback may have closed the scene that held us
  if (request->repeat >= 1) {
    ShowWaittingUI(*request);
    // DoResponse has just freed the path; taking it again keeps a new request for it out during
    // the pause.
    uniqueAPIs.insert(request->api);
    StartCoroutine(RetryRoutine(request));
  }
}

std::string PayCenterManager::SyntheticErrorAnswer(const std::string& errorText) {
  nlohmann::ordered_json error = nlohmann::ordered_json::object();
  error["error_code"] = 0;
  error["error_msg"] = errorText;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["info"] = "";
  j["status"] = 0;
  j["error"] = error;
  // The replace handler swaps invalid UTF-8 in the error text for U+FFFD, where the default
  // handler would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool PayCenterManager::DoResponse(PayCenterRequest& request, const Platform::HttpResponseData& http) {
  const std::string& path = request.api;
  // Freed before the callback runs, so that OnResult can post to the same path again.
  uniqueAPIs.erase(path);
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
    DebugLog::Log(DebugLog::Wrap(DebugLog::HttpResponse, "[" + path + "] " + http.body));
    if (request.OnResult) request.OnResult(http.body);
    return true;
  }
  // An HTTP error status is a final answer: the callback gets it as JSON with status 0, and
  // returning true prevents a retry.
  std::string error = NetWork::HTTPHelper::ToHTTPResponseErrorString(http);
  DebugLog::LogWarning(DebugLog::Wrap(DebugLog::HttpWarning, "[" + path + "]: " + error));
  if (request.OnResult) request.OnResult(SyntheticErrorAnswer(error));
  return true;
}

}  // namespace NetWorkPayC
