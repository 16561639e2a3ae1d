#include "platform/http/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <string>

#include "platform/http/RequestBody.h"

namespace Platform {

struct FetchHttpClient::Transfer {
  uint64_t id = 0;
  HttpResponseData response;
  HttpCallback onDone;
  // Kept alive until the browser is done with them.
  std::string url, body;
  std::vector<std::string> headerText;
  std::vector<const char*> headers;
  double startedMs = 0;
  int timeoutMs = 0;
};

namespace {

// The fetch callbacks find their client and transfer by number, never by pointer: a client
// may be gone, or a transfer aborted, by the time the browser answers.
std::map<uint64_t, FetchHttpClient*>& Clients() {
  static std::map<uint64_t, FetchHttpClient*> clients;
  return clients;
}
uint64_t gNextClient = 1;
uint64_t gNextTransfer = 1;
std::map<uint64_t, uint64_t>& OwnerOf() {  // transfer -> client
  static std::map<uint64_t, uint64_t> owners;
  return owners;
}
std::map<uint64_t, double>& StartOf() {  // transfer -> start time and timeout, for timeouts
  static std::map<uint64_t, double> starts;
  return starts;
}

void Deliver(emscripten_fetch_t* f) {
  auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f->userData));
  HttpResponseData r;
  r.statusCode = f->status;
  r.statusMessage = f->statusText;
  if (f->status > 0 && f->status < 1000) {
    // Any HTTP answer is a finished transfer, whatever its status, as with the desktop client.
    if (f->numBytes > HttpClient::kMaxBodyBytes) {
      r.state = HttpRequestState::Error;
      r.error = "response body larger than " + std::to_string(HttpClient::kMaxBodyBytes) + " bytes refused";
    } else {
      r.state = HttpRequestState::Finished;
      r.body.assign(f->data ? f->data : "", static_cast<size_t>(f->numBytes));
    }
  } else {
    r.statusCode = 0;
    auto start = StartOf().find(id);
    bool timedOut = start != StartOf().end() && emscripten_get_now() >= start->second;
    if (timedOut) {
      // The browser does not say whether the request left; a payment must assume it did.
      r.state = HttpRequestState::TimedOut;
      r.error = "the request timed out";
    } else {
      r.state = HttpRequestState::Error;
      r.error = "the browser could not reach the server";
    }
  }
  StartOf().erase(id);
  auto owner = OwnerOf().find(id);
  FetchHttpClient* client = nullptr;
  if (owner != OwnerOf().end()) {
    auto c = Clients().find(owner->second);
    if (c != Clients().end()) client = c->second;
    OwnerOf().erase(owner);
  }
  // Done: the browser holds no more of it. A fetch that timed out is not marked done, and
  // closing it would report it to its error handler once more; it has been reported.
  f->__attributes.onsuccess = nullptr;
  f->__attributes.onerror = nullptr;
  emscripten_fetch_close(f);
  if (client) client->Finish(id, std::move(r));
}

}  // namespace

FetchHttpClient::FetchHttpClient() : self_(gNextClient++) { Clients()[self_] = this; }

FetchHttpClient::~FetchHttpClient() {
  // Transfers still in the browser finish into nothing: their callbacks find no client.
  Clients().erase(self_);
}

uint64_t FetchHttpClient::Send(HttpRequestData request, HttpCallback onDone) {
  auto t = std::make_unique<Transfer>();
  t->id = gNextTransfer++;
  t->onDone = std::move(onDone);
  t->url = request.url;
  uint64_t id = t->id;
  if (!(request.url.rfind("http://", 0) == 0 || request.url.rfind("https://", 0) == 0)) {
    t->response.state = HttpRequestState::Error;
    t->response.error = "only http and https addresses are fetched";
    ready_.push_back(std::move(t));
    return id;
  }
  RequestBody body = EncodeRequestBody(request, PickBoundary(request, id * 7919u + 104729u));
  t->body = std::move(body.bytes);
  bool typed = false;
  for (const auto& [name, value] : request.headers) {
    if (IsBrowserControlledHeader(name)) continue;
    typed = typed || strcasecmp(name.c_str(), "Content-Type") == 0;
    t->headerText.push_back(name);
    t->headerText.push_back(value);
  }
  if (!typed && !body.contentType.empty()) {
    t->headerText.push_back("Content-Type");
    t->headerText.push_back(body.contentType);
  }
  for (const auto& h : t->headerText) t->headers.push_back(h.c_str());
  t->headers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, request.method == HttpMethod::Post ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // An HTTP error status is an answer all the same: both roads lead to one place.
  attr.onsuccess = Deliver;
  attr.onerror = Deliver;
  attr.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
  attr.requestHeaders = t->headers.data();
  if (request.method == HttpMethod::Post) {
    attr.requestData = t->body.data();
    attr.requestDataSize = t->body.size();
  }
  t->timeoutMs = request.timeoutSeconds > 0 ? request.timeoutSeconds * 1000 : 0;
  attr.timeoutMSecs = static_cast<unsigned>(t->timeoutMs);
  OwnerOf()[id] = self_;
  // Reached only by a timeout, or a failure that came as late as one.
  StartOf()[id] = t->timeoutMs > 0 ? emscripten_get_now() + t->timeoutMs - 50 : 1e300;
  t->response.state = HttpRequestState::Processing;
  active_[id] = std::move(t);
  // The browser copies what it needs; the callbacks come from its event loop, never from here.
  emscripten_fetch(&attr, active_[id]->url.c_str());
  return id;
}

void FetchHttpClient::Finish(uint64_t id, HttpResponseData response) {
  auto it = active_.find(id);
  if (it == active_.end()) return;  // aborted already
  it->second->response = std::move(response);
  ready_.push_back(std::move(it->second));
  active_.erase(it);
}

void FetchHttpClient::Abort(uint64_t id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  // The browser's request runs on; its answer is dropped when it comes (closing a fetch in
  // flight would leave the browser calling back into freed memory).
  OwnerOf().erase(id);
  it->second->response.state = HttpRequestState::Aborted;
  it->second->response.error = "aborted";
  ready_.push_back(std::move(it->second));
  active_.erase(it);
}

void FetchHttpClient::Poll() {
  std::vector<std::unique_ptr<Transfer>> done = std::move(ready_);
  ready_.clear();
  for (auto& t : done)
    if (t->onDone) t->onDone(t->response);
}

size_t FetchHttpClient::InFlight() const { return active_.size() + ready_.size(); }

std::shared_ptr<HttpClient> CreateFetchHttpClient() { return std::make_shared<FetchHttpClient>(); }

}  // namespace Platform
