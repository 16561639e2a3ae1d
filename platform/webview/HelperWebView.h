#pragma once
// The real web view on the desktop: WebKitGTK in our helper process (korvane-webview, see
// tools/webview), so GTK's main loop never meets the game's. Commands go to its standard
// input and events come back on its standard output, one JSON object a line; Poll() reads
// what has arrived without blocking and raises the events on the caller's thread. The helper
// going away (the player closed its window, it crashed, its output ended) reads as the view
// asking to close. Destroying the object ends the helper and the browser processes it started.
//
// A watchdog keeps the helper in bounds: it ends it (reporting an error, then closing) when the
// helper and its browser processes together take more memory than allowed, or when the helper
// stops answering; a question the page leaves unanswered too long is answered with NoAnswer.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/webview/ChildProcess.h"
#include "platform/webview/WebView.h"

namespace Platform {

class HelperWebView : public WebView {
 public:
  static constexpr const char* HelperName = "korvane-webview";

  // korvane-webview next to the running executable.
  static std::string DefaultHelperPath();
  // Starts the helper and returns at once: the view takes commands from the start and passes
  // them on, in order, once the helper says it is ready (Poll hears that). A helper that fails
  // or is not ready within `startTimeout` reads as a page that could not load
  // (WebViewError::DidNotStart), and the view is gone. None, with `whyNot` set, when there is no
  // display or no helper.
  static std::shared_ptr<HelperWebView> Begin(const std::string& helperPath, const WebViewOptions& options,
                                              std::string& whyNot,
                                              std::chrono::milliseconds startTimeout = std::chrono::seconds(10));
  // Begin, then waits for the helper to be ready; none, with `whyNot` set, when it did not come up.
  static std::shared_ptr<HelperWebView> Start(const std::string& helperPath, const WebViewOptions& options,
                                              std::string& whyNot,
                                              std::chrono::milliseconds startTimeout = std::chrono::seconds(10));
  // Still waiting for the helper to say it is ready.
  bool starting() const { return starting_; }

  HelperWebView() = default;
  ~HelperWebView() override;

  void Load(const std::string& url) override;
  void GoBack() override;
  void Stop() override;
  void CleanCache() override;
  std::string Url() const override { return url_; }
  void AddJavaScript(const std::string& script, WebViewResultHandler done) override;
  void EvaluateJavaScript(const std::string& script, WebViewResultHandler done) override;
  void Show() override;
  void Hide() override;
  void SetBackgroundColor(float r, float g, float b, float a) override;
  void SetShowSpinnerWhileLoading(bool show) override;
  void SetFrame(const WebViewRect& inGameWindow) override;
  bool CanGoBack() const override { return canGoBack_; }
  void Poll() override;
  bool IsAlive() const override { return alive_; }

  // Ends the helper and what it started; the view is gone afterwards.
  void Close();
  // The helper's process id, for whoever watches its resources (-1 when not running).
  int pid() const { return process_.pid(); }
  // The helper and every process below it.
  std::vector<int> Processes() const;
  // What they take together now (proportional set size, in bytes).
  long long MemoryBytes() const;
  // Whether the helper's window went inside the game's window.
  bool embedded() const { return embedded_; }

 private:
  void Send(const std::string& line);
  void Request(const std::string& cmd, const std::string& script, WebViewResultHandler done);
  // Takes one line off the input; false when there is no whole line yet.
  bool NextLine(std::string& line);
  void Dispatch(const std::string& line);
  void Gone();
  // Ends the helper for breaking a bound, and says why.
  void Overstepped(int code, const std::string& why);
  void Watch(std::chrono::steady_clock::time_point now);
  // Reads what the helper said while starting. True once it is ready; false with `whyNot` set
  // once it cannot be (failed, ended, too slow); false with `whyNot` empty while it may still.
  bool HearStart(std::string& whyNot);
  void StartFailed(const std::string& whyNot);

  ChildProcess process_;
  std::string input_;
  std::string url_;
  bool alive_ = false;
  bool starting_ = false;
  std::vector<std::string> queued_;  // commands given before the helper was ready
  std::chrono::steady_clock::time_point startDeadline_{};
  unsigned long parentWindow_ = 0;
  bool goneTold_ = false;
  bool embedded_ = false;
  bool canGoBack_ = false;
  long long load_ = 0;  // the helper's number for the page the game last heard of
  long long nextId_ = 1;
  struct Waiting {
    WebViewResultHandler done;
    std::chrono::steady_clock::time_point deadline;
  };
  std::map<long long, Waiting> waiting_;
  WebViewOptions options_;
  std::chrono::steady_clock::time_point lastNoted_{}, lastHeard_{}, lastPing_{}, lastMeasured_{};
};

}  // namespace Platform
