// The browser's HTTP client on its own, in a page of its own (tests/web/fetch.test.mjs): each
// way a request can end, against korvane-sandbox with its faults armed. The outcomes go to the
// page as JSON (window.probeResults), with every callback counted, so an answer delivered twice
// or after an abort shows.

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/http/FetchHttpClient.h"

namespace {

using Platform::HttpMethod;
using Platform::HttpRequestData;
using Platform::HttpResponseData;

EM_JS(void, page_results, (const char* text), { window.probeResults = JSON.parse(UTF8ToString(text)); });
EM_JS(char*, page_origin, (), {
  var o = window.location.origin;
  var n = lengthBytesUTF8(o) + 1, p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});

std::string Origin() {
  char* s = page_origin();
  std::string out = s;
  std::free(s);
  return out;
}

struct Probe {
  std::shared_ptr<Platform::FetchHttpClient> client = std::make_shared<Platform::FetchHttpClient>();
  std::unique_ptr<Platform::FetchHttpClient> doomed;  // destroyed with a request in flight
  nlohmann::json results = nlohmann::json::object();
  std::map<std::string, int> calls;
  int phase = 0;
  int waiting = 0;
  double doneAt = 0;
  std::string root = Origin();

  void Record(const std::string& name, const HttpResponseData& r) {
    int n = ++calls[name];
    results[name] = {{"state", Platform::HttpRequestStateName(r.state)},
                     {"status", r.statusCode},
                     {"body", r.body.substr(0, 200)},
                     {"bodyBytes", r.body.size()},
                     {"error", r.error},
                     {"calls", n}};
    --waiting;
  }

  uint64_t Send(const std::string& name, HttpRequestData req) {
    ++waiting;
    return client->Send(std::move(req), [this, name](const HttpResponseData& r) { Record(name, r); });
  }

  static HttpRequestData Get(const std::string& url, int timeout = 10) {
    HttpRequestData r;
    r.url = url;
    r.timeoutSeconds = timeout;
    return r;
  }

  void Arm(const std::string& path, const std::string& kind, int delayMs, int count = 1) {
    HttpRequestData r;
    r.method = HttpMethod::Post;
    r.url = root + "/sandbox/faults";
    r.hasRawBody = true;
    r.rawBody = nlohmann::json{{"path", path}, {"kind", kind}, {"count", count}, {"delay_ms", delayMs}}.dump();
    r.headers = {{"Content-Type", "application/json"}};
    Send("arm " + path, r);
  }

  void Frame() {
    client->Poll();
    if (phase == 0) {
      Arm("/api/v1/slow", "delay", 3000);
      Arm("/api/v1/late", "delay", 1500);
      Arm("/api/v1/broken", "http500", 0);
      // Twice: a browser sends a GET again by itself when a kept-alive connection is reset.
      Arm("/api/v1/refused", "refuse", 0, 2);
      phase = 1;
    } else if (phase == 1 && waiting == 0) {
      Send("found", Get(root + "/game/probe.json"));
      Send("missing", Get(root + "/game/no-such-file"));
      Send("server error", Get(root + "/api/v1/broken"));
      Send("connection reset", Get(root + "/api/v1/refused"));
      Send("timed out", Get(root + "/api/v1/slow", 1));
      uint64_t id = Send("aborted", Get(root + "/api/v1/late"));
      client->Abort(id);
      Send("not http", Get("file:///etc/passwd"));
      // A form, as the payment centre's requests are sent: the sandbox refuses its signature,
      // and says so in an answer, which is what this looks at.
      HttpRequestData form;
      form.method = HttpMethod::Post;
      form.url = root + "/api/v1/payments/paypal";
      form.form = {Platform::HttpFormField::Text("app_key", "probe"), Platform::HttpFormField::Text("sign", "a b&c")};
      form.headers = {{"Content-Length", "1"}, {"Host", "elsewhere"}};  // the browser's own: left out
      Send("form", form);
      doomed = std::make_unique<Platform::FetchHttpClient>();
      doomed->Send(Get(root + "/game/probe.json"),
                   [this](const HttpResponseData&) { ++calls["after its client went"]; });
      doomed.reset();
      phase = 2;
    } else if (phase == 2 && waiting <= 0) {
      // Long enough for the aborted request's real answer (1.5 s) to come and be dropped.
      if (doneAt == 0) doneAt = emscripten_get_now() + 2500;
      if (emscripten_get_now() < doneAt) return;
      results["after its client went"] = calls["after its client went"];
      results["aborted"]["calls"] = calls["aborted"];
      std::string text = results.dump();
      page_results(text.c_str());
      phase = 3;
    }
  }
};

Probe* gProbe = nullptr;

}  // namespace

int main() {
  gProbe = new Probe();
  emscripten_set_main_loop([] { gProbe->Frame(); }, 0, 0);
  return 0;
}
