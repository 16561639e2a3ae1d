#pragma once
// The HTTP client the game talks to. Transfers run in the background; Poll(), called once per
// frame on the main thread, delivers finished requests, so every callback arrives on the main
// thread. The real client is libcurl's multi interface; FakeHttpClient is the test double.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

enum class HttpRequestState {
  Initial = 0,
  Queued = 1,
  Processing = 2,
  Finished = 3,
  Error = 4,
  Aborted = 5,
  ConnectionTimedOut = 6,
  TimedOut = 7,
};
const char* HttpRequestStateName(HttpRequestState s);

enum class HttpMethod { Get, Post };

// One form field: a text value, or raw bytes sent as a file part (which makes the form multipart).
struct HttpFormField {
  std::string name;
  std::string value;
  bool isBinary = false;
  std::string fileName;
  std::string contentType = "application/octet-stream";

  static HttpFormField Text(std::string name, std::string value) {
    HttpFormField f;
    f.name = std::move(name);
    f.value = std::move(value);
    return f;
  }
};

struct HttpRequestData {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  // Sent URL-encoded, or multipart when any field is binary. Ignored when hasRawBody is set.
  std::vector<HttpFormField> form;
  bool hasRawBody = false;
  std::string rawBody;
  int timeoutSeconds = 15;
  // Above 0: the time-out in milliseconds instead (tests that cannot wait whole seconds).
  int timeoutMilliseconds = 0;
  // False: a connection of its own, closed after it, so no late or extra bytes another answer
  // left on a kept-alive connection are ever read as this one's answer.
  bool reuseConnection = true;
};

struct HttpResponseData {
  HttpRequestState state = HttpRequestState::Initial;
  int statusCode = 0;
  std::string statusMessage;
  std::string body;
  std::string error;  // why the transfer did not finish; empty when it did
  // Some of the request reached the wire. False only when it provably never left (no
  // connection, refused, timed out connecting): only such a request is safe to send again
  // when it changes something at the server.
  bool requestSent = false;
  bool Finished() const { return state == HttpRequestState::Finished; }
  bool IsSuccessStatus() const { return statusCode >= 200 && statusCode < 300; }
};

using HttpCallback = std::function<void(const HttpResponseData&)>;

class HttpClient {
 public:
  // Bodies beyond this are refused rather than read into memory.
  static constexpr size_t kMaxBodyBytes = 8u * 1024u * 1024u;

  virtual ~HttpClient() = default;
  // Starts a transfer; the callback runs from a later Poll() (never from inside Send). Returns
  // an id for Abort, 0 when the request could not even be queued (the callback then still runs).
  virtual uint64_t Send(HttpRequestData request, HttpCallback onDone) = 0;
  // Aborted requests report state Aborted from the next Poll().
  virtual void Abort(uint64_t id) = 0;
  virtual void Poll() = 0;
  virtual size_t InFlight() const = 0;
};

// The process-wide client the request senders use: the one set last, else a libcurl client made
// on first use.
class HttpService {
 public:
  static HttpClient& Get();
  static void Set(std::shared_ptr<HttpClient> client);
  static std::shared_ptr<HttpClient> Shared();
};

std::shared_ptr<HttpClient> CreateCurlHttpClient();

}  // namespace Platform
