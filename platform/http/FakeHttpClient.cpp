/*
 * Records requests and plays back scripted answers: Send keeps the request and its callback under
 * a new id, Respond (also used by RespondStatus, Fail and Abort) queues at most one answer per
 * request, and Poll delivers the queue in order.
 */
#include "platform/http/FakeHttpClient.h"

namespace Platform {

uint64_t FakeHttpClient::Send(HttpRequestData request, HttpCallback onDone) {
  uint64_t id = nextId_++;
  sent_.push_back(Sent{id, std::move(request), false});
  callbacks_[id] = std::move(onDone);
  return id;
}

void FakeHttpClient::Abort(uint64_t id) {
  HttpResponseData r;
  r.state = HttpRequestState::Aborted;
  r.error = "aborted";
  Respond(id, r);
}

std::optional<FakeHttpClient::Sent> FakeHttpClient::Pending() const {
  for (const auto& s : sent_)
    if (!s.answered) return s;
  return std::nullopt;
}

bool FakeHttpClient::Respond(uint64_t id, HttpResponseData response) {
  for (auto& s : sent_) {
    if (s.id != id) continue;
    if (s.answered) return false;
    s.answered = true;
    answers_.emplace_back(id, std::move(response));
    return true;
  }
  return false;
}

bool FakeHttpClient::RespondStatus(uint64_t id, int status, std::string body, std::string message) {
  HttpResponseData r;
  r.state = HttpRequestState::Finished;
  r.statusCode = status;
  r.statusMessage = std::move(message);
  r.body = std::move(body);
  r.requestSent = true;
  return Respond(id, std::move(r));
}

// Without an explicit `sent`, TimedOut and Error count as having reached the wire,
// ConnectionTimedOut and Initial do not.
bool FakeHttpClient::Fail(uint64_t id, HttpRequestState state, std::string error, std::optional<bool> sent) {
  HttpResponseData r;
  r.state = state;
  r.error = std::move(error);
  r.requestSent = sent.value_or(state != HttpRequestState::ConnectionTimedOut && state != HttpRequestState::Initial);
  return Respond(id, std::move(r));
}

// The queue is taken over and each callback removed before it runs, so a callback may send or
// answer requests; answers given meanwhile wait for the next Poll.
void FakeHttpClient::Poll() {
  auto answers = std::move(answers_);
  answers_.clear();
  for (auto& [id, response] : answers) {
    auto it = callbacks_.find(id);
    if (it == callbacks_.end()) continue;
    HttpCallback cb = std::move(it->second);
    callbacks_.erase(it);
    if (cb) cb(response);
  }
}

// An answered request still counts until Poll delivers its answer.
size_t FakeHttpClient::InFlight() const { return callbacks_.size(); }

}  // namespace Platform
