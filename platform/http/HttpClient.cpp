/*
 * Names request states and keeps the process-wide HTTP client. Shared() and Get() both read one
 * slot, which Set() overwrites; an empty slot is filled on first use with the client of the build
 * target.
 */
#include "platform/http/HttpClient.h"

#ifdef __EMSCRIPTEN__
#include "platform/http/FetchHttpClient.h"
#endif

namespace Platform {

const char* HttpRequestStateName(HttpRequestState s) {
  switch (s) {
    case HttpRequestState::Initial:
      return "Initial";
    case HttpRequestState::Queued:
      return "Queued";
    case HttpRequestState::Processing:
      return "Processing";
    case HttpRequestState::Finished:
      return "Finished";
    case HttpRequestState::Error:
      return "Error";
    case HttpRequestState::Aborted:
      return "Aborted";
    case HttpRequestState::ConnectionTimedOut:
      return "ConnectionTimedOut";
    case HttpRequestState::TimedOut:
      return "TimedOut";
  }
  return "Unknown";
}

namespace {
std::shared_ptr<HttpClient>& Slot() {
  static std::shared_ptr<HttpClient> client;
  return client;
}
}  // namespace

std::shared_ptr<HttpClient> HttpService::Shared() {
#ifdef __EMSCRIPTEN__
  if (!Slot()) Slot() = CreateFetchHttpClient();  // the browser fetches; there is no libcurl
#else
  if (!Slot()) Slot() = CreateCurlHttpClient();
#endif
  return Slot();
}
// The reference owns nothing: a later Set() drops the slot's share, so hold Shared()'s pointer to
// keep a client across one.
HttpClient& HttpService::Get() { return *Shared(); }
// Null empties the slot, and the next Shared() or Get() makes a default client again.
void HttpService::Set(std::shared_ptr<HttpClient> client) { Slot() = std::move(client); }

}  // namespace Platform
