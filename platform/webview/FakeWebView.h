#pragma once
// Test double of the web view: records what its owner asks of it and plays the page events a
// test scripts, delivering them (and the script answers) from the next Poll(), as the real
// one does. FakeWebViewFactory puts it behind WebViewService for the length of a test.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/webview/WebView.h"

namespace Platform {

class FakeWebView : public WebView {
 public:
  // What the owner asked, in order: "load <url>", "back", "stop", "clean_cache", "show",
  // "hide", "add_script <script>", "eval <script>", "close", "frame <x> <y> <width> <height>".
  std::vector<std::string> calls;
  std::vector<std::string> addedScripts;
  std::vector<std::string> evaluatedScripts;
  std::string url;
  // Result codes of the next add and evaluate answers, oldest first; "0" when none is queued.
  std::deque<std::string> addResultCodes;
  std::deque<std::string> evalResultCodes;
  int shouldCloseAsked = 0;
  bool lastShouldCloseAnswer = false;

  // Scripted events, delivered from the next Poll in the order they were queued.
  void PageStarted(const std::string& pageUrl);
  // Sets the address first, as a real page does when it has loaded.
  void PageFinished(const std::string& pageUrl, int status = 200);
  void PagePainted(const std::string& pageUrl);
  void PageError(int code, const std::string& message, bool endsLoad = true);
  // The player closes the view; it goes if the owner allows it.
  void PlayerCloses();
  // Its process went away: the view asks to close and is gone whatever the answer.
  void Dies();
  bool HasCall(const std::string& call) const;

  void Load(const std::string& pageUrl) override;
  void GoBack() override { calls.push_back("back"); }
  void Stop() override { calls.push_back("stop"); }
  void CleanCache() override { calls.push_back("clean_cache"); }
  std::string Url() const override { return url; }
  void AddJavaScript(const std::string& script, WebViewResultHandler done) override;
  void EvaluateJavaScript(const std::string& script, WebViewResultHandler done) override;
  void Show() override { calls.push_back("show"); }
  void Hide() override { calls.push_back("hide"); }
  void SetBackgroundColor(float r, float g, float b, float a) override;
  void SetShowSpinnerWhileLoading(bool show) override { spinner = show; }
  void SetFrame(const WebViewRect& inGameWindow) override;
  bool CanGoBack() const override { return canGoBack; }
  void Poll() override;
  bool IsAlive() const override { return alive; }

  bool alive = true;
  bool spinner = false;
  bool canGoBack = false;
  float background[4] = {0, 0, 0, 0};

 private:
  void Answer(std::deque<std::string>& codes, WebViewResultHandler done);
  std::deque<std::function<void()>> queued_;
  int nextId_ = 1;
};

// Makes WebViewService hand out fake views (or refuse, when `refusal` is set) until destroyed.
class FakeWebViewFactory {
 public:
  FakeWebViewFactory();
  ~FakeWebViewFactory();
  FakeWebViewFactory(const FakeWebViewFactory&) = delete;
  FakeWebViewFactory& operator=(const FakeWebViewFactory&) = delete;

  std::string refusal;
  std::vector<std::shared_ptr<FakeWebView>> created;
  std::vector<WebViewOptions> options;
  // The view made last, or none.
  std::shared_ptr<FakeWebView> Last() const { return created.empty() ? nullptr : created.back(); }

 private:
  WebViewService::Factory previous_;
};

}  // namespace Platform
