#pragma once
// The web build's checkout view: a frame in the game's page, laid over the canvas where the
// panel's page area is. Pages from the game's own origin (the sandbox serving the page and its
// checkouts) are read and scripted like in the desktop's web view: their address, the order's
// scripts, page loads. A page from another origin still shows and can be paid, but only its
// loads are seen, not its address. Everything it reports is delivered from Poll(). Web only.

#include <cstdint>
#include <map>
#include <string>

#include "platform/webview/WebView.h"

namespace Platform {

class FrameWebView : public WebView {
 public:
  explicit FrameWebView(const WebViewOptions& options);
  ~FrameWebView() override;

  void Load(const std::string& url) override;
  void GoBack() override;
  void Stop() override;
  void CleanCache() override {}  // the browser's cache is the page's, not ours to drop
  std::string Url() const override;
  void AddJavaScript(const std::string& script, WebViewResultHandler done) override;
  void EvaluateJavaScript(const std::string& script, WebViewResultHandler done) override;
  void Show() override;
  void Hide() override;
  void SetBackgroundColor(float r, float g, float b, float a) override;
  void SetShowSpinnerWhileLoading(bool) override {}
  // The frame keeps its share of the canvas as the page resizes (korvane-page.js), so it stays
  // over the page area without being told.
  void SetFrame(const WebViewRect&) override {}
  // A frame's history is not the game's to read (another origin's pages): the back arrow
  // leaves the checkout, which asks the server about the order.
  bool CanGoBack() const override { return false; }
  void Poll() override;
  bool IsAlive() const override { return id_ > 0; }

 private:
  void Script(const std::string& script, bool keep, WebViewResultHandler done);
  int id_ = 0;
  uint64_t nextSerial_ = 1;
  std::map<uint64_t, WebViewResultHandler> pending_;
};

}  // namespace Platform
