/*
 * Shows web pages in frames run by the page's own script, Module.korvane.frames, each known here
 * by a number. Requests go down through the small JavaScript functions; nothing calls back up.
 * Instead Poll() takes the events as JSON text and passes them to the handlers, matching script
 * answers to their requests by serial number. An id of 0 or less means there is no frame, and the
 * calls then leave the page alone.
 */
#include "platform/webview/FrameWebView.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace Platform {

namespace {

// Strings come back from the page in memory the page allocated; taken over here.
std::string Take(char* p) {
  // Copied before the memory is freed. Null gives an empty string, and freeing null does nothing.
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

// clang-format off
EM_JS(int, frame_create, (int x, int y, int w, int h, const char* title), {
  return Module.korvane.frames.create(x, y, w, h, UTF8ToString(title));
});
EM_JS(void, frame_load, (int id, const char* url), { Module.korvane.frames.load(id, UTF8ToString(url)); });
EM_JS(void, frame_back, (int id), { Module.korvane.frames.back(id); });
EM_JS(void, frame_stop, (int id), { Module.korvane.frames.stop(id); });
// lengthBytesUTF8 leaves out the closing zero, hence the 1: "é" needs 3 bytes. The caller owns the
// result and must pass it to Take(), or it leaks.
EM_JS(char*, frame_url, (int id), {
  var s = Module.korvane.frames.url(id);
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
// The serial crosses as a double, a plain JavaScript number, which is exact for whole numbers up
// to 2^53.
EM_JS(void, frame_script, (int id, double serial, const char* script, int keep), {
  Module.korvane.frames.script(id, serial, UTF8ToString(script), !!keep);
});
EM_JS(void, frame_show, (int id, int shown), { Module.korvane.frames.show(id, !!shown); });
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

FrameWebView::FrameWebView(const WebViewOptions& options) {
  WebViewRect at = WebViewService::Place(options.frame).rect;
  id_ = frame_create(at.x, at.y, at.width, at.height, options.title.c_str());
}

FrameWebView::~FrameWebView() {
  // Handlers still waiting for a script answer are dropped with the view, without being called.
  if (id_ > 0) frame_close(id_);
}

void FrameWebView::Load(const std::string& url) {
  if (id_ > 0) frame_load(id_, url.c_str());
}
void FrameWebView::GoBack() {
  if (id_ > 0) frame_back(id_);
}
void FrameWebView::Stop() {
  if (id_ > 0) frame_stop(id_);
}
std::string FrameWebView::Url() const { return id_ > 0 ? Take(frame_url(id_)) : std::string(); }

void FrameWebView::Script(const std::string& script, bool keep, WebViewResultHandler done) {
  uint64_t serial = nextSerial_++;
  // Stored before the script is handed over, so the entry is in place whenever the answer is
  // polled. An empty handler is stored as well and skipped in Poll().
  pending_[serial] = std::move(done);
  if (id_ > 0) frame_script(id_, static_cast<double>(serial), script.c_str(), keep ? 1 : 0);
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

void FrameWebView::SetBackgroundColor(float r, float g, float b, float a) {
  if (id_ <= 0) return;
  // Clamps, then rounds to the nearest: 0.5 gives 127.5 + 0.5 = 128. Alpha stays a fraction from 0
  // to 1, as CSS wants it, so (1, 0.5, 0, 1) becomes "rgba(255,128,0,1.000)".
  auto byte = [](float v) { return static_cast<int>(v < 0 ? 0 : v > 1 ? 255 : v * 255 + 0.5f); };
  char css[64];
  std::snprintf(css, sizeof css, "rgba(%d,%d,%d,%.3f)", byte(r), byte(g), byte(b), a < 0 ? 0.0 : a > 1 ? 1.0 : a);
  frame_background(id_, css);
}

void FrameWebView::Poll() {
  if (id_ <= 0) return;
  std::string text = Take(frame_take(id_));
  if (text.empty()) return;
  // With exceptions off, malformed text gives a discarded value, which is not an array, so the
  // check below drops the whole batch.
  auto events = nlohmann::json::parse(text, nullptr, false);
  if (!events.is_array()) return;
  // Handlers may close this view; hold on until the events are through.
  auto self = shared_from_this();
  for (const auto& e : events) {
    // A key that is missing takes the default given here and below, and an event of unknown type
    // is passed over.
    const std::string type = e.value("type", "");
    if (type == "started") {
      OnPageStarted(e.value("url", ""));
    } else if (type == "finished") {
      OnPageFinished(e.value("status", 200), e.value("url", ""));
    } else if (type == "result") {
      // Read as a double, the way it was sent, then turned back into the map's key.
      auto serial = static_cast<uint64_t>(e.value("id", 0.0));
      auto it = pending_.find(serial);
      if (it == pending_.end()) continue;
      // Moved out and erased before the call: the handler may request more scripts, which changes
      // pending_, and a second answer with this serial finds nothing.
      WebViewResultHandler done = std::move(it->second);
      pending_.erase(it);
      if (done) done({std::to_string(serial), e.value("code", "1"), e.value("data", "")});
    }
  }
}

}  // namespace Platform
