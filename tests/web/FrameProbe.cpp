// The checkout's frame (platform/webview/FrameWebView) on its own, in a page of its own
// (tests/web/frame.test.mjs). The test drives it through these calls as the checkout panel
// would, and reads back everything it told, in order; the page's frame callback polls it, as
// the panel does once a frame.

#include <emscripten/emscripten.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/webview/WebView.h"

namespace {

using nlohmann::json;

struct Probe {
  std::shared_ptr<Platform::WebView> view;
  std::vector<Engine::Subscription> subscriptions;
  json told = json::array();
  bool allowClose = true;
};

Probe probe;

const char* Answer(const std::string& text) {
  static std::string last;
  last = text;
  return last.c_str();
}

Platform::WebViewResultHandler Recorder(const std::string& what) {
  return [what](const Platform::WebViewResult& r) {
    probe.told.push_back({{"ev", "result"}, {"of", what}, {"id", r.identifier}, {"code", r.resultCode}, {"data", r.data}});
  };
}

}  // namespace

extern "C" {

// Opens the view over the canvas's pixels (x, y, w, h); false when the service made none.
EMSCRIPTEN_KEEPALIVE int probe_open(int x, int y, int w, int h, double loadTimeoutSeconds) {
  Platform::WebViewOptions options;
  options.frame = {x, y, w, h};
  options.loadTimeoutSeconds = loadTimeoutSeconds;
  std::string whyNot;
  probe.view = Platform::WebViewService::Create(options, whyNot);
  if (!probe.view) return 0;
  Platform::WebView& v = *probe.view;
  auto& s = probe.subscriptions;
  s.push_back(v.OnPageStarted.Subscribe([](const std::string& url) { probe.told.push_back({{"ev", "started"}, {"url", url}}); }));
  s.push_back(v.OnPageFinished.Subscribe([](int status, const std::string& url) {
    probe.told.push_back({{"ev", "finished"}, {"status", status}, {"url", url}});
  }));
  s.push_back(v.OnPagePainted.Subscribe([](const std::string& url) { probe.told.push_back({{"ev", "painted"}, {"url", url}}); }));
  s.push_back(v.OnPageErrorReceived.Subscribe([](int code, const std::string& message) {
    probe.told.push_back({{"ev", "error"}, {"code", code}, {"message", message}});
  }));
  s.push_back(v.OnPageLoadFailed.Subscribe([](int code, const std::string&) {
    probe.told.push_back({{"ev", "failed"}, {"code", code}});
  }));
  v.OnShouldClose = [] {
    probe.told.push_back({{"ev", "close"}, {"allowed", probe.allowClose}});
    return probe.allowClose;
  };
  return 1;
}

EMSCRIPTEN_KEEPALIVE void probe_load(const char* url) { probe.view->Load(url); }
EMSCRIPTEN_KEEPALIVE void probe_back() { probe.view->GoBack(); }
EMSCRIPTEN_KEEPALIVE void probe_stop() { probe.view->Stop(); }
EMSCRIPTEN_KEEPALIVE void probe_add(const char* script) { probe.view->AddJavaScript(script, Recorder("add")); }
EMSCRIPTEN_KEEPALIVE void probe_eval(const char* script) { probe.view->EvaluateJavaScript(script, Recorder("eval")); }
EMSCRIPTEN_KEEPALIVE void probe_place(int x, int y, int w, int h) { probe.view->SetFrame({x, y, w, h}); }
EMSCRIPTEN_KEEPALIVE void probe_show(int shown) {
  if (shown)
    probe.view->Show();
  else
    probe.view->Hide();
}
EMSCRIPTEN_KEEPALIVE void probe_spinner(int on) { probe.view->SetShowSpinnerWhileLoading(on != 0); }
EMSCRIPTEN_KEEPALIVE void probe_allow_close(int allowed) { probe.allowClose = allowed != 0; }

// {"alive","url","back"} as the view says now.
EMSCRIPTEN_KEEPALIVE const char* probe_state() {
  return Answer(json{{"alive", probe.view->IsAlive()}, {"url", probe.view->Url()}, {"back", probe.view->CanGoBack()}}
                    .dump());
}

// What the view told since the last call, oldest first.
EMSCRIPTEN_KEEPALIVE const char* probe_told() {
  std::string text = probe.told.dump();
  probe.told = json::array();
  return Answer(text);
}

}  // extern "C"

int main() {
  // The checkout panel's placement: the canvas's pixels as they are.
  Platform::WebViewService::SetPlacement([](const Platform::WebViewRect& r) { return Platform::WebViewPlace{r, 0}; });
  emscripten_set_main_loop([] {
    if (probe.view) probe.view->Poll();
  }, 0, 0);
  return 0;
}
