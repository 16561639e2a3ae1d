#pragma once
// The HTTP client of the web build: Emscripten's fetch API, which hands each request to the
// browser. The browser runs the transfers and calls back between frames; the answers wait
// here until Poll(), so callbacks reach the game on its frame like the desktop client's.
// Redirects are the browser's business (the game's servers send none); cookies and TLS are the
// browser's too. Only built for the web.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/http/HttpClient.h"

namespace Platform {

class FetchHttpClient : public HttpClient {
 public:
  FetchHttpClient();
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  uint64_t Send(HttpRequestData request, HttpCallback onDone) override;
  void Abort(uint64_t id) override;
  void Poll() override;
  size_t InFlight() const override;

  struct Transfer;
  // Called by the fetch callbacks with the browser's answer.
  void Finish(uint64_t id, HttpResponseData response);

 private:
  uint64_t self_;
  std::map<uint64_t, std::unique_ptr<Transfer>> active_;
  std::vector<std::unique_ptr<Transfer>> ready_;
};

std::shared_ptr<HttpClient> CreateFetchHttpClient();

}  // namespace Platform
