#pragma once
// The in-app web view the checkout shows its hosted pages in. Everything it reports (page
// events, script results, the player closing it) is delivered from Poll(), which the owner
// calls once per frame on the main thread, so no handler ever runs on another thread or in
// the middle of a call made on the view. The real one is WebKitGTK in our helper process
// (HelperWebView); FakeWebView is the test double.

#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"

namespace Platform {

// The outcome of adding or evaluating a script: result code "0" is success; `data` carries
// the script's value as text (strings as they are, other values as JSON), or the error.
struct WebViewResult {
  // Codes of our own, besides "0" and the page's: the view went away before answering; no
  // answer came in time; the page changed since the script was chosen for it; the script has
  // already run in this page.
  static constexpr const char* Gone = "-1";
  static constexpr const char* NoAnswer = "-2";
  static constexpr const char* PageChanged = "-3";
  static constexpr const char* AlreadyRan = "-4";

  std::string identifier;
  std::string resultCode;
  std::string data;
  bool Succeeded() const { return resultCode == "0"; }
};
using WebViewResultHandler = std::function<void(const WebViewResult&)>;

// A rectangle in the game window's pixels (origin top left).
struct WebViewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WebViewRect&) const = default;
};

// Error codes of OnPageErrorReceived besides the browser engine's own (which are positive).
struct WebViewError {
  static constexpr int RefusedAddress = -1;    // not an http or https page: not loaded
  static constexpr int LoadTimedOut = -2;      // the page did not load in time
  static constexpr int DownloadRefused = -3;   // the page wanted to save a file
  static constexpr int PageEnded = -4;         // the page's process crashed or stopped answering
  static constexpr int TooMuchMemory = -5;     // the view used more memory than allowed, and was ended
  static constexpr int StoppedAnswering = -6;  // the view itself stopped answering, and was ended
  static constexpr int NotShown = -7;  // the browser showed its own error page instead, and does not say why
  static constexpr int DidNotStart = -8;       // the view never came up (its process failed or took too long)
};

struct WebViewOptions {
  // Where the view goes over the game window; an empty rectangle lets the service choose.
  WebViewRect frame;
  // Where cookies and caches are kept between checkouts; empty keeps nothing.
  std::string dataDir;
  std::string title = "Checkout";
  // A page that has not loaded in this time has failed.
  double loadTimeoutSeconds = 30;
  // The view (with every process it started) is ended when it takes more memory than this, or
  // leaves a question unanswered this long.
  int memoryLimitMB = 1024;
  double answerTimeoutSeconds = 10;
};

// Where a view goes: a rectangle on the desktop, or, when `parentWindow` is set, inside that
// native window (an X window id) at a rectangle in its own coordinates.
struct WebViewPlace {
  WebViewRect rect;
  unsigned long parentWindow = 0;
};

class WebView : public std::enable_shared_from_this<WebView> {
 public:
  virtual ~WebView() = default;

  virtual void Load(const std::string& url) = 0;
  virtual void GoBack() = 0;
  virtual void Stop() = 0;
  // Drops the cached resources (memory and disk), so the next load fetches them again.
  // Cookies and stored site data stay.
  virtual void CleanCache() = 0;
  // The address of the page shown (or being loaded); empty before the first load.
  virtual std::string Url() const = 0;
  // Adds a script to the pages loaded from now on and runs it in the page shown.
  virtual void AddJavaScript(const std::string& script, WebViewResultHandler done) = 0;
  virtual void EvaluateJavaScript(const std::string& script, WebViewResultHandler done) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetBackgroundColor(float r, float g, float b, float a) = 0;
  virtual void SetShowSpinnerWhileLoading(bool show) = 0;
  // Moves the view to a new rectangle of the game window (the page area moved or resized).
  virtual void SetFrame(const WebViewRect& inGameWindow) = 0;
  // Whether the page shown has one before it to go back to.
  virtual bool CanGoBack() const = 0;

  // Delivers what happened since the last call.
  virtual void Poll() = 0;
  // False once the view has gone: closed by its owner, or its process ended.
  virtual bool IsAlive() const = 0;

  Engine::Event<const std::string&> OnPageStarted;             // url
  Engine::Event<int, const std::string&> OnPageFinished;       // HTTP status, url
  Engine::Event<int, const std::string&> OnPageErrorReceived;  // error code, message
  // Raised after OnPageErrorReceived when that error ended the page's load: no page will show.
  // Other errors leave the page shown (a link to a file was refused, say).
  Engine::Event<int, const std::string&> OnPageLoadFailed;  // error code, message
  // The finished page has been drawn: from now on the view shows it, not a blank.
  Engine::Event<const std::string&> OnPagePainted;  // url
  // The player asked to close the view (or it went away by itself). Answers whether it may
  // close; without a handler it may.
  std::function<bool()> OnShouldClose;
};

// How the game gets a web view. The default starts our helper, found next to the game's
// executable; tests put their own factory here.
class WebViewService {
 public:
  // None (with `whyNot` saying why) when no web view can be shown here, e.g. no display or
  // the helper is missing.
  using Factory = std::function<std::shared_ptr<WebView>(const WebViewOptions&, std::string& whyNot)>;
  // Maps a rectangle in the game window to where the view goes.
  using Placement = std::function<WebViewPlace(const WebViewRect&)>;

  static std::shared_ptr<WebView> Create(const WebViewOptions& options, std::string& whyNot);
  // Returns the factory it replaced; an empty one restores the default.
  static Factory SetFactory(Factory factory);
  static Placement SetPlacement(Placement placement);
  static WebViewPlace Place(const WebViewRect& inGameWindow);
};

}  // namespace Platform
