#include "platform/webview/FrameWebView.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

namespace Platform {

namespace {

// Strings come back from the page in memory the page allocated; taken over here.
std::string Take(char* p) {
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

// clang-format off
EM_JS(int, frame_create, (int x, int y, int w, int h, const char* title, double loadTimeoutMs), {
  return Module.korvane.frames.create(x, y, w, h, UTF8ToString(title), loadTimeoutMs);
});
EM_JS(void, frame_load, (int id, const char* url), { Module.korvane.frames.load(id, UTF8ToString(url)); });
EM_JS(void, frame_back, (int id), { Module.korvane.frames.back(id); });
EM_JS(void, frame_stop, (int id), { Module.korvane.frames.stop(id); });
EM_JS(char*, frame_url, (int id), {
  var s = Module.korvane.frames.url(id);
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
EM_JS(void, frame_script, (int id, double serial, const char* script, int once, double load), {
  Module.korvane.frames.script(id, serial, UTF8ToString(script), !!once, load);
});
EM_JS(void, frame_show, (int id, int shown), { Module.korvane.frames.show(id, !!shown); });
EM_JS(void, frame_place, (int id, int x, int y, int w, int h), { Module.korvane.frames.place(id, x, y, w, h); });
EM_JS(void, frame_spinner, (int id, int on), { Module.korvane.frames.spinner(id, !!on); });
EM_JS(void, frame_background, (int id, const char* css), { Module.korvane.frames.background(id, UTF8ToString(css)); });
EM_JS(char*, frame_take, (int id), {
  var s = Module.korvane.frames.take(id);
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
EM_JS(void, frame_close, (int id), { Module.korvane.frames.close(id); });
// clang-format on

}  // namespace

// The page has no windows of its own to go inside: only the placement's rectangle counts, in
// the canvas's pixels.
FrameWebView::FrameWebView(const WebViewOptions& options) {
  WebViewRect at = WebViewService::Place(options.frame).rect;
  id_ = frame_create(at.x, at.y, at.width, at.height, options.title.c_str(), options.loadTimeoutSeconds * 1000.0);
}

FrameWebView::~FrameWebView() {
  pending_.clear();  // nobody is left to hear the answers
  Close();
}

void FrameWebView::Close() {
  if (id_ <= 0) return;
  url_ = Url();
  frame_close(id_);
  id_ = 0;
}

// Anything but an http or https page is refused by the page's side, with an error.
void FrameWebView::Load(const std::string& url) {
  if (id_ > 0) frame_load(id_, url.c_str());
}
void FrameWebView::GoBack() {
  if (id_ > 0) frame_back(id_);
}
void FrameWebView::Stop() {
  if (id_ > 0) frame_stop(id_);
}
std::string FrameWebView::Url() const { return id_ > 0 ? Take(frame_url(id_)) : url_; }

void FrameWebView::Script(const std::string& script, bool once, WebViewResultHandler done) {
  uint64_t serial = nextSerial_++;
  // A view that has gone answers from the next Poll, like every other answer.
  if (done) pending_[serial] = std::move(done);
  if (id_ > 0)
    frame_script(id_, static_cast<double>(serial), script.c_str(), once ? 1 : 0, static_cast<double>(load_));
}
void FrameWebView::AddJavaScript(const std::string& script, WebViewResultHandler done) {
  Script(script, true, std::move(done));
}
void FrameWebView::EvaluateJavaScript(const std::string& script, WebViewResultHandler done) {
  Script(script, false, std::move(done));
}

void FrameWebView::Show() {
  if (id_ > 0) frame_show(id_, 1);
}
void FrameWebView::Hide() {
  if (id_ > 0) frame_show(id_, 0);
}
void FrameWebView::SetShowSpinnerWhileLoading(bool show) {
  if (id_ > 0) frame_spinner(id_, show ? 1 : 0);
}

void FrameWebView::SetFrame(const WebViewRect& inGameWindow) {
  if (id_ <= 0) return;
  WebViewRect r = WebViewService::Place(inGameWindow).rect;
  frame_place(id_, r.x, r.y, r.width, r.height);
}

void FrameWebView::SetBackgroundColor(float r, float g, float b, float a) {
  if (id_ <= 0) return;
  auto byte = [](float v) { return static_cast<int>(v < 0 ? 0 : v > 1 ? 255 : v * 255 + 0.5f); };
  char css[64];
  std::snprintf(css, sizeof css, "rgba(%d,%d,%d,%.3f)", byte(r), byte(g), byte(b), a < 0 ? 0.0 : a > 1 ? 1.0 : a);
  frame_background(id_, css);
}

void FrameWebView::Poll() {
  auto self = shared_from_this();  // a handler may let go of the last owner
  if (id_ > 0) {
    auto events = nlohmann::json::parse(Take(frame_take(id_)), nullptr, false);
    if (events.is_array())
      for (const auto& e : events) {
        if (id_ <= 0) break;  // closed by a handler: what is left is nobody's
        if (e.is_object()) Dispatch(e);
      }
  }
  if (id_ <= 0 && !pending_.empty()) {
    auto orphans = std::exchange(pending_, {});
    for (auto& [serial, done] : orphans) done({std::to_string(serial), WebViewResult::Gone, "the web view has gone"});
  }
}

void FrameWebView::Dispatch(const nlohmann::json& e) {
  const std::string type = e.value("type", "");
  if (auto it = e.find("load"); it != e.end() && it->is_number_integer()) load_ = it->get<long long>();
  if (auto it = e.find("back"); it != e.end() && it->is_boolean()) canGoBack_ = it->get<bool>();
  if (type == "started") {
    OnPageStarted(e.value("url", ""));
  } else if (type == "finished") {
    OnPageFinished(e.value("status", 0), e.value("url", ""));
  } else if (type == "painted") {
    OnPagePainted(e.value("url", ""));
  } else if (type == "error") {
    const int code = e.value("code", 0);
    const std::string message = e.value("message", "");
    OnPageErrorReceived(code, message);
    if (id_ > 0 && e.value("ended", true)) OnPageLoadFailed(code, message);
  } else if (type == "result") {
    auto serial = static_cast<uint64_t>(e.value("id", 0.0));
    auto it = pending_.find(serial);
    if (it == pending_.end()) return;
    WebViewResultHandler done = std::move(it->second);
    pending_.erase(it);
    done({std::to_string(serial), e.value("code", std::string("1")), e.value("data", "")});
  } else if (type == "close") {
    // The page asked (window.close()); the owner says whether it may.
    bool allowed = OnShouldClose ? OnShouldClose() : true;
    if (allowed) Close();
  }
}

}  // namespace Platform
