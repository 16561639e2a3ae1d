/*
 * Runs each request as a libcurl transfer that owns its handle, buffers and response. Send sets
 * one up and puts it in active_, or in ready_ when it could not start; Abort moves one from the
 * first to the second. Poll drives curl one step, lets Complete turn curl's result into a
 * response, and then runs the callbacks of both groups. Neither container is locked, so all calls
 * belong on one thread, and nothing advances or is delivered between Polls.
 */
#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace Platform {

// Must stay at one address while curl runs it: curl keeps raw pointers to the transfer,
// errorBuffer, postData and the header list.
struct CurlHttpClient::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::string postData;
  HttpResponseData response;
  HttpCallback onDone;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The easy handle goes first, since it still refers to the form and header list freed after
    // it.
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttpClient::Transfer*>(user);
  size_t n = size * count;
  // Checked before appending, so a body of exactly kMaxBodyBytes passes and the buffer never grows
  // beyond it. The flag lets Complete tell this stop from another write error.
  if (t->response.body.size() + n > HttpClient::kMaxBodyBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop the transfer with a write error
  }
  t->response.body.append(data, n);
  return n;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found").
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<CurlHttpClient::Transfer*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the phrase starts at 13; "HTTP/2
    // 200" has no second space and gives an empty phrase.
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    t->response.statusMessage = sp2 == std::string_view::npos ? std::string() : std::string(line.substr(sp2 + 1));
  }
  return n;
}

std::string Escape(CURL* easy, const std::string& s) {
  char* e = curl_easy_escape(easy, s.c_str(), static_cast<int>(s.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

void Fail(CurlHttpClient::Transfer& t, std::string error) {
  t.response.state = HttpRequestState::Error;
  t.response.error = std::move(error);
}

// False (with the transfer marked failed) when curl refused an option.
bool Setup(CurlHttpClient::Transfer& t, const HttpRequestData& r) {
  CURL* e = t.easy;
  bool ok = true;
  // The option call is evaluated before `ok` is looked at, so one refusal sticks while the later
  // options are still applied.
  auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
  set(curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()));
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, &t));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer));
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  // Milliseconds win over seconds: 1500 ms with 10 s gives 1500, 10 s alone gives 10000. With
  // neither, 0 tells curl to set no overall limit.
  long timeoutMs = r.timeoutMilliseconds > 0 ? static_cast<long>(r.timeoutMilliseconds)
                   : r.timeoutSeconds > 0    ? static_cast<long>(r.timeoutSeconds) * 1000L
                                             : 0L;
  set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs));
  if (timeoutMs > 0) set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs));
  set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::kMaxBodyBytes)));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
  set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader));
  set(curl_easy_setopt(e, CURLOPT_HEADERDATA, &t));
  if (!r.reuseConnection) {
    set(curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L));
    set(curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L));
  }

  for (const auto& [name, value] : r.headers) {
    std::string line = name + ": " + value;
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  if (r.method == HttpMethod::Post) {
    // libcurl sends a request again by itself when a reused connection turns out dead before
    // any answer came back; a server may already have acted on the first copy (a charge, an
    // order). A fresh connection is never retried that way, so a POST reaches the wire exactly
    // as often as the sender asks. GETs, which can be repeated safely, keep reusing connections.
    set(curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L));
    // No "100 continue" round trip: our bodies are small and the servers answer at once.
    t.headers = curl_slist_append(t.headers, "Expect:");
    // One binary field turns the whole form into multipart. A raw body takes precedence over the
    // form, and no Content-Type is added for it here.
    bool multipart = false;
    for (const auto& f : r.form) multipart = multipart || f.isBinary;
    if (r.hasRawBody) {
      t.postData = r.rawBody;
    } else if (multipart) {
      t.mime = curl_mime_init(e);
      for (const auto& f : r.form) {
        curl_mimepart* part = curl_mime_addpart(t.mime);
        set(curl_mime_name(part, f.name.c_str()));
        set(curl_mime_data(part, f.value.data(), f.value.size()));
        if (f.isBinary) {
          set(curl_mime_filename(part, f.fileName.empty() ? f.name.c_str() : f.fileName.c_str()));
          set(curl_mime_type(part, f.contentType.c_str()));
        }
      }
      set(curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime));
    } else {
      // Fields a = "1 2" and b = "x&y" become "a=1%202&b=x%26y".
      for (size_t i = 0; i < r.form.size(); ++i) {
        if (i) t.postData += '&';
        t.postData += Escape(e, r.form[i].name) + "=" + Escape(e, r.form[i].value);
      }
      t.headers = curl_slist_append(t.headers, "Content-Type: application/x-www-form-urlencoded");
    }
    // curl does not copy POSTFIELDS, which is why the body lives in the transfer; the explicit
    // size lets it contain zero bytes.
    if (!t.mime) {
      set(curl_easy_setopt(e, CURLOPT_POST, 1L));
      set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postData.size())));
      set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postData.c_str()));
    }
  } else {
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
  }
  if (t.headers) set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));
  if (!ok) Fail(t, "the HTTP client refused the request's settings");
  return ok;
}

void Complete(CurlHttpClient::Transfer& t, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  t.response.statusCode = static_cast<int>(status);
  // The bytes of request header curl wrote; none when no connection ever took the request.
  long sentBytes = 0;
  curl_easy_getinfo(t.easy, CURLINFO_REQUEST_SIZE, &sentBytes);
  t.response.requestSent = sentBytes > 0 || status > 0;
  // A 404 or 500 also ends up Finished, because curl reports success once an answer has arrived
  // whole; callers have to look at statusCode.
  if (code == CURLE_OK) {
    t.response.state = HttpRequestState::Finished;
    return;
  }
  std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
  // Tested ahead of the other failures because OnBody's stop arrives as a plain write error;
  // CURLE_FILESIZE_EXCEEDED covers a size the server declared up front. The partial body is
  // dropped here, while the other failures keep what had arrived.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    t.response.body.clear();
    Fail(t, "response body larger than " + std::to_string(HttpClient::kMaxBodyBytes) + " bytes refused");
    return;
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    // Whether the request went out tells the two apart; the connect time cannot, as it is 0
    // on a reused connection too.
    t.response.state = sentBytes > 0 ? HttpRequestState::TimedOut : HttpRequestState::ConnectionTimedOut;
    t.response.error = detail;
    return;
  }
  Fail(t, detail);
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
  GlobalInit();
  multi_ = curl_multi_init();
}

// Easy handles leave the multi handle before they are cleaned up, and the multi handle goes last.
// Callbacks of undelivered transfers are not run.
CurlHttpClient::~CurlHttpClient() {
  auto* m = static_cast<CURLM*>(multi_);
  for (auto& [id, t] : active_)
    if (m) curl_multi_remove_handle(m, t->easy);
  active_.clear();
  ready_.clear();
  if (m) curl_multi_cleanup(m);
}

// Returns an id even when the transfer cannot start: it then waits in ready_ as an Error and its
// callback runs on the next Poll, never inside this call. `request` dies on return, so whatever
// curl reads later must be copied by curl or held in the transfer.
uint64_t CurlHttpClient::Send(HttpRequestData request, HttpCallback onDone) {
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->onDone = std::move(onDone);
  t->response.state = HttpRequestState::Queued;
  uint64_t id = t->id;
  t->easy = curl_easy_init();
  if (!t->easy || !multi_) {
    Fail(*t, "the HTTP client could not start a transfer");
    ready_.push_back(std::move(t));
    return id;
  }
  if (!Setup(*t, request)) {
    ready_.push_back(std::move(t));
    return id;
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), t->easy) != CURLM_OK) {
    Fail(*t, "the HTTP client could not queue the transfer");
    ready_.push_back(std::move(t));
    return id;
  }
  t->response.state = HttpRequestState::Processing;
  active_[id] = std::move(t);
  return id;
}

// The callback still runs, on the next Poll, with state Aborted. An id that is unknown, delivered
// or already waiting in ready_ is ignored, so no request is answered twice.
void CurlHttpClient::Abort(uint64_t id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  it->second->response.state = HttpRequestState::Aborted;
  it->second->response.error = "aborted";
  ready_.push_back(std::move(it->second));
  active_.erase(it);
}

void CurlHttpClient::Poll() {
  // Taking ready_ over first means that a request a callback aborts, or fails to start, waits for
  // the next Poll instead of growing the list being walked.
  std::vector<std::unique_ptr<Transfer>> done = std::move(ready_);
  ready_.clear();
  auto* m = static_cast<CURLM*>(multi_);
  if (m && !active_.empty()) {
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* raw = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
      // Copied now, because the message is no longer valid once its handle leaves the multi
      // handle.
      CURLcode code = msg->data.result;
      if (!raw) continue;
      auto it = active_.find(raw->id);
      if (it == active_.end()) continue;
      Complete(*raw, code);
      curl_multi_remove_handle(m, raw->easy);
      done.push_back(std::move(it->second));
      active_.erase(it);
    }
  }
  // Callbacks last: they may send new requests.
  for (auto& t : done)
    if (t->onDone) t->onDone(t->response);
}

// Transfers waiting in ready_ still count; those Poll has taken for delivery no longer do when
// their callbacks run.
size_t CurlHttpClient::InFlight() const { return active_.size() + ready_.size(); }

std::shared_ptr<HttpClient> CreateCurlHttpClient() { return std::make_shared<CurlHttpClient>(); }

}  // namespace Platform
