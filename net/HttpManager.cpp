#include "net/HttpManager.h"

#include <fmt/format.h>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Version.h"
#include "net/DebugLog.h"
#include "net/HTTPHelper.h"
#include "net/HelperFuncs.h"
#include "net/ResponseParser.h"
#include "pay/FunctionDefine.h"
#include "pay/WaittingUI.h"

namespace NetWork {

void HttpManager::SendClientLogError(const std::string& info, int /*type*/) { DebugLog::LogWarning(info); }

void HttpManager::_Awake() {
  ClearInFlight();
  // The engine ships with the game, so both versions are the build's.
  headers = {{"UnityVer", KORVANE_VERSION},
             {"AppVer", Engine::Application::version()},
             {"AppPlatform", Engine::Application::platform()}};
  ResponseParser::RegisterDefaults();
}

void HttpManager::Start() {
  // The address is read once here, so FunctionDefine must already hold payCenterUrl; Keys, by
  // contrast, is read afresh for each send.
  auto fd = NetWorkPayC::FunctionDefine::Instance;
  GSAPIURL = (fd ? fd->payCenterUrl : std::string()) + "/api";
}

BackendKeys HttpManager::Keys() {
  BackendKeys k;
  if (auto fd = NetWorkPayC::FunctionDefine::Instance) {
    k.authKey = fd->authKey;
    k.isOpenMessageEncrypt = fd->isOpenMessageEncrypt;
    k.messageEncryptKey = fd->messageEncryptKey;
  }
  return k;
}

std::optional<Platform::HttpRequestData> HttpManager::Build(HttpRequest& request) {
  auto built = request.BuildHttpRequest(GSAPIURL, Keys());
  if (built)
    for (const auto& h : headers) built->headers.push_back(h);
  return built;
}

void HttpManager::NotBuilt(HttpRequest& request) {
  // Never fall back to sending the body in the clear.
  auto r = std::make_shared<Response>();
  r->code = HttpRespCode::DataProcessingError;
  r->error = "[" + request.api + "]: error=body encryption failed";
  DebugLog::LogWarning(DebugLog::Wrap(DebugLog::HttpWarning, r->error));
  if (request.OnResult) request.OnResult(r);
}

bool HttpManager::DoResponse(HttpRequest& request, const Platform::HttpResponseData& http) {
  const std::string& path = request.api;
  if (noHandleResponseAPIs.count(path)) return true;
  // A failure is kept from the callback only while another attempt will follow.
  const bool retries = request.repeat > 0 && !(request.sendOnce && http.requestSent);
  bool callOnFailure = !(request.CallOnceWhenError && retries);

  if (!http.Finished()) {
    std::string error = HTTPHelper::ToRequestErrorString(http);
    DebugLog::LogWarning(DebugLog::Wrap(DebugLog::HttpWarning, "[" + path + "]: " + error));
    if (!callOnFailure) return false;
    auto r = std::make_shared<Response>();
    int state = static_cast<int>(http.state);
    r->code = state == 0 ? HttpRespCode::Initial : -state;
    r->error = error;
    if (request.OnResult) request.OnResult(r);
    return false;
  }

  std::shared_ptr<Response> response;
  std::string text;
  if (!http.IsSuccessStatus()) {
    response = std::make_shared<Response>();
    response->code = HttpRespCode::HttpClientError;
    response->error = "[" + path + "]: error=" + HTTPHelper::ToHTTPResponseErrorString(http);
  } else {
    text = http.body;
    if (request.zip && text.find('{') == std::string::npos) text = HelperFuncs::ZipDecompress(text);
    if (request.needLog >= 1)
      DebugLog::Log(
          DebugLog::Wrap(DebugLog::HttpResponse, "[" + path + "] json text start\n" + HTTPHelper::ForLog(text) + "\njson text end"));
    if (text.empty()) {
      response = std::make_shared<Response>();
      response->code = HttpRespCode::UnZipFail;
      response->error = "[" + path + "]: error=解压 http text 失败";
    } else {
      response = ResponseParser::ToObjectEx(path, text);
      if (!response) {
        response = std::make_shared<Response>();
        response->code = HttpRespCode::SerializeFailEx;
        response->error = "[" + path + "]";
      }
    }
  }

  auto call = [&] {
    if (request.OnResult) request.OnResult(response);
  };
  const int code = response->code;
  switch (code) {
    case HttpRespCode::Succ:
      call();
      return true;
    case HttpRespCode::ServerError:
      Engine::Debug::LogWarning("服务器错误：code={0} api={1} json={2}", code, path, HTTPHelper::ForLog(text));
      call();
      return true;
    case HttpRespCode::SignError:
      Engine::Debug::LogError("签名错误：code={0} api={1} json={2}", code, path, HTTPHelper::ForLog(text));
      call();
      return true;
    case HttpRespCode::ReLogin:
    case HttpRespCode::Black:
    case HttpRespCode::Frozen:
    case HttpRespCode::CommonErrorCode:
      call();
      return true;
    case HttpRespCode::WithdrawCannotBeCancelled:
    case HttpRespCode::ServerStopped:
    case HttpRespCode::LimitLogin:
    case HttpRespCode::NoAccount:
      return true;
    case HttpRespCode::WillStopServer:
      if (callbackPopupNoticeAPIs.count(path)) call();
      return true;
    case HttpRespCode::SerializeFail:
    case HttpRespCode::UnZipFail:
    case HttpRespCode::HttpClientError:
      DebugLog::LogWarning(DebugLog::Wrap(DebugLog::HttpWarning, response->error));
      if (callOnFailure) call();
      return false;
    case HttpRespCode::SerializeFailEx:
      if (callOnFailure) call();
      return false;
    default:
      DebugLog::Log(
          DebugLog::Wrap(DebugLog::HttpResponse, fmt::format("api={0} code={1} message={2} error={3} json={4}", path,
                                                             code, response->message, response->error,
                                                             HTTPHelper::ForLog(text))));
      call();
      return true;
  }
}

}  // namespace NetWork
