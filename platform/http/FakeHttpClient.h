#pragma once
// Test double of the HTTP client: keeps every request it is given and answers only when the
// test says so; answers are delivered on the next Poll(), as the real client does.

#include <deque>
#include <map>
#include <optional>

#include "platform/http/HttpClient.h"

namespace Platform {

class FakeHttpClient : public HttpClient {
 public:
  struct Sent {
    uint64_t id = 0;
    HttpRequestData request;
    bool answered = false;
  };

  uint64_t Send(HttpRequestData request, HttpCallback onDone) override;
  void Abort(uint64_t id) override;
  void Poll() override;
  size_t InFlight() const override;

  const std::vector<Sent>& sent() const { return sent_; }
  // The oldest request not answered yet, if any.
  std::optional<Sent> Pending() const;
  // Answers a request (by id); false when it is unknown or already answered.
  bool Respond(uint64_t id, HttpResponseData response);
  bool RespondStatus(uint64_t id, int status, std::string body, std::string message = "OK");
  // `sent`: whether the request reached the wire (by default: unless it timed out connecting).
  bool Fail(uint64_t id, HttpRequestState state, std::string error, std::optional<bool> sent = std::nullopt);

 private:
  std::vector<Sent> sent_;
  std::map<uint64_t, HttpCallback> callbacks_;
  std::deque<std::pair<uint64_t, HttpResponseData>> answers_;
  uint64_t nextId_ = 1;
};

}  // namespace Platform
