#pragma once
// The real HTTP client over libcurl's multi interface. Nothing here blocks: Poll() advances
// every transfer a little and hands finished ones to their callbacks, on the caller's thread.
// TLS peers are always verified; redirects are not followed; only http and https are spoken.

#include <map>
#include <memory>

#include "platform/http/HttpClient.h"

namespace Platform {

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  uint64_t Send(HttpRequestData request, HttpCallback onDone) override;
  void Abort(uint64_t id) override;
  void Poll() override;
  size_t InFlight() const override;

  struct Transfer;

 private:
  void* multi_ = nullptr;
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::unique_ptr<Transfer>> active_;
  // Finished outside a transfer (bad set-up, aborts), delivered on the next Poll.
  std::vector<std::unique_ptr<Transfer>> ready_;
};

}  // namespace Platform
