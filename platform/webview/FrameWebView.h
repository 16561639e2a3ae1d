#pragma once
// The web build's checkout view: a frame in the game's page, laid over the canvas where the
// panel's page area is (web/korvane-page.js keeps the frames). Pages of the game's own origin (the
// sandbox serving the page and its checkouts) are read and scripted as the desktop's web view
// does: their address, HTTP status, first paint, the order's scripts (once per page load, only in
// the page they were chosen for), a page's own window.close(). A page of another origin shows and
// can be paid, but the browser hides it from the game: its address (the last one known stands in),
// its status, whether it really loaded or shows the browser's error page, and when it has painted
// (told after the page's load and two frames of ours). Everything it reports is delivered from
// Poll(). Web only.
//
// What a frame cannot do that the helper does: end a page that hangs or takes too much memory
// (a same-origin page shares the game's thread; another origin's runs where the browser puts it),
// empty the browser's cache, or say that a page wanted a download or a dialog (the frame's
// sandbox refuses both without telling).

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/webview/WebView.h"

namespace Platform {

class FrameWebView : public WebView {
 public:
  explicit FrameWebView(const WebViewOptions& options);
  ~FrameWebView() override;

  void Load(const std::string& url) override;
  void GoBack() override;
  void Stop() override;
  // Nothing to do: a page cannot empty the browser's cache (the checkout pages come uncached).
  void CleanCache() override {}
  std::string Url() const override;
  void AddJavaScript(const std::string& script, WebViewResultHandler done) override;
  void EvaluateJavaScript(const std::string& script, WebViewResultHandler done) override;
  void Show() override;
  void Hide() override;
  void SetBackgroundColor(float r, float g, float b, float a) override;
  void SetShowSpinnerWhileLoading(bool show) override;
  void SetFrame(const WebViewRect& inGameWindow) override;
  bool CanGoBack() const override { return canGoBack_; }
  void Poll() override;
  bool IsAlive() const override { return id_ > 0; }

  // Takes the frame out of the page; the view is gone afterwards.
  void Close();

 private:
  void Script(const std::string& script, bool once, WebViewResultHandler done);
  void Dispatch(const nlohmann::json& event);

  int id_ = 0;
  long long load_ = 0;  // the frame's number for the page the game last heard of
  bool canGoBack_ = false;
  std::string url_;  // the last address heard of, for after the frame has gone
  uint64_t nextSerial_ = 1;
  std::map<uint64_t, WebViewResultHandler> pending_;
};

}  // namespace Platform
