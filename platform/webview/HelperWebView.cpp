/*
 * Runs a web view in a child process and talks to it in JSON lines. A view passes through three
 * states held in two flags: starting (`alive_` and `starting_`), running (`alive_` alone) and gone
 * (neither). Commands funnel through Send, which queues, writes or drops them according to that
 * state, and scripts first go through Request, which files their handler in `waiting_` under a
 * number. Poll drives the rest: it finishes the start, dispatches what arrived, runs the watchdog,
 * and once the view is gone answers whatever is left in `waiting_`. Handlers may close the view
 * from inside an event, so `alive_` is tested again after calling them.
 */
#include "platform/webview/HelperWebView.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Debug.h"

namespace Platform {

namespace {

using nlohmann::json;

// Used by Begin when the options give an empty rectangle; the position is then left open as well.
constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 780;

// Empty when the link cannot be read, which makes DefaultHelperPath a bare file name, looked up in
// the current directory.
std::string ExecutableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

bool HasDisplay() {
  // A variable that is set but empty counts as no display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// The indent of -1 keeps the object on one line, and a newline inside a string is escaped, so the
// final "\n" is the only one and can end the message. Text that is not valid UTF-8, a page's
// script for instance, gets replacement characters; the default handler would throw.
std::string Line(const json& message) { return message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

// Stream formatting keeps the argument short: 30 becomes "30" and 2.5 becomes "2.5", where
// std::to_string would give "30.000000".
std::string Seconds(double s) {
  std::ostringstream out;
  out << s;
  return out.str();
}

// A process's proportional set size: its private memory and its share of what it shares, so
// the browser's processes add up to what they really take.
long long PssBytes(int pid) {
  // A process that has ended meanwhile has no such file: the loop never runs and it counts as 0.
  std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long long kb = 0;
  while (f >> key) {
    // Compares the first word of each line and skips the rest. "Pss: 2048 kB" gives 2048 * 1024 =
    // 2097152 bytes.
    if (key == "Pss:") {
      f >> kb;
      return kb * 1024;
    }
    f.ignore(1 << 20, '\n');
  }
  return 0;
}

// Has to stay well below `answerTimeoutSeconds`: a helper with nothing to report needs several
// chances to be heard before Watch gives up on it.
constexpr auto kPingEvery = std::chrono::milliseconds(500);
constexpr auto kMeasureEvery = std::chrono::milliseconds(250);

}  // namespace

std::string HelperWebView::DefaultHelperPath() {
  return (std::filesystem::path(ExecutableDir()) / HelperName).string();
}

// Checks what can be known without a process first, so those failures come back at once through
// `whyNot`. Whatever goes wrong after the process has started is found by HearStart instead.
std::shared_ptr<HelperWebView> HelperWebView::Begin(const std::string& helperPath, const WebViewOptions& options,
                                                    std::string& whyNot, std::chrono::milliseconds startTimeout) {
  if (!HasDisplay()) {
    whyNot = "no display to show a web view on";
    return nullptr;
  }
  if (access(helperPath.c_str(), X_OK) != 0) {
    whyNot =
        std::string(HelperName) + " not found at " + helperPath + " (it is built where libwebkit2gtk-4.1 is installed)";
    return nullptr;
  }

  WebViewPlace place;
  if (options.frame.width <= 0 || options.frame.height <= 0) {
    // The -1 pair means no position: the test on `frame.x` and `frame.y` below then leaves out --x
    // and --y. `parentWindow` stays 0, so no --parent is passed either.
    place.rect = {-1, -1, kPhoneWidth, kPhoneHeight};
  } else {
    place = WebViewService::Place(options.frame);
  }
  const WebViewRect& frame = place.rect;
  std::vector<std::string> argv{helperPath,
                                "--width",
                                std::to_string(frame.width),
                                "--height",
                                std::to_string(frame.height),
                                "--title",
                                options.title,
                                "--load-timeout",
                                Seconds(options.loadTimeoutSeconds),
                                "--hang-timeout",
                                Seconds(options.answerTimeoutSeconds)};
  if (frame.x >= 0 && frame.y >= 0) {
    argv.insert(argv.end(), {"--x", std::to_string(frame.x), "--y", std::to_string(frame.y)});
  }
  if (place.parentWindow) argv.insert(argv.end(), {"--parent", std::to_string(place.parentWindow)});
  if (!options.dataDir.empty()) argv.insert(argv.end(), {"--data-dir", options.dataDir});

  // Must be owned by a shared_ptr, since Poll calls shared_from_this().
  auto view = std::make_shared<HelperWebView>();
  view->options_ = options;
  view->parentWindow_ = place.parentWindow;
  std::string error;
  if (!view->process_.Start(argv, error)) {
    whyNot = "could not start " + std::string(HelperName) + ": " + error;
    return nullptr;
  }
  // Alive from now on: the owner keeps it and talks to it while it comes up.
  view->alive_ = true;
  view->starting_ = true;
  view->startDeadline_ = std::chrono::steady_clock::now() + startTimeout;
  return view;
}

std::shared_ptr<HelperWebView> HelperWebView::Start(const std::string& helperPath, const WebViewOptions& options,
                                                    std::string& whyNot, std::chrono::milliseconds startTimeout) {
  auto view = Begin(helperPath, options, whyNot, startTimeout);
  if (!view) return nullptr;
  for (;;) {
    // False with `whyNot` still empty means keep waiting, so the text has to be checked as well as
    // the result.
    if (view->HearStart(whyNot)) return view;
    if (!whyNot.empty()) {
      view->process_.End(std::chrono::milliseconds(500));
      view->alive_ = view->starting_ = false;
      return nullptr;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(view->startDeadline_ -
                                                                      std::chrono::steady_clock::now());
    // Less than a millisecond left is cut to 0, and a deadline just passed gives a negative
    // number. Waiting at least 1 ms covers both, and the next HearStart then reports the timeout.
    view->process_.WaitReadable(std::max(left, std::chrono::milliseconds(1)));
  }
}

bool HelperWebView::HearStart(std::string& whyNot) {
  // The helper says "ready" once its window is up, or "failed" and why before it leaves.
  bool open = process_.Read(input_);
  std::string line;
  // Lines are read before the end of output is looked at, so a helper that says "failed" and exits
  // at once is reported with its own reason, not as having merely ended.
  while (NextLine(line)) {
    json m = json::parse(line, nullptr, false);
    // Anything that is not a JSON object, such as stray library output, is skipped; parse is told
    // not to throw.
    if (!m.is_object()) continue;
    std::string event = m.value("event", "");
    if (event == "ready") {
      starting_ = false;
      embedded_ = m.value("embedded", false);
      if (parentWindow_ && !embedded_)
        Engine::Debug::LogWarning("WebView: {0} could not go inside the game's window; it has a window of its own",
                                  HelperName);
      process_.NoteDescendants();
      // Starts the watchdog's clock. Poll goes on to Watch in the same call, and the initial zero
      // time would look like a long silence.
      lastHeard_ = std::chrono::steady_clock::now();
      // What the owner asked for meanwhile, in the order it asked.
      auto queued = std::move(queued_);
      // `starting_` is already false here, so Send writes these lines; otherwise it would queue
      // them again.
      queued_.clear();
      for (const std::string& q : queued) Send(q);
      // Lines after "ready" stay in `input_` for Poll to dispatch.
      return true;
    }
    if (event == "failed") {
      whyNot = std::string(HelperName) + " could not start: " + m.value("reason", "no reason given");
      return false;
    }
  }
  if (!open || process_.Exited()) {
    whyNot = std::string(HelperName) + " ended before it was ready";
    return false;
  }
  if (std::chrono::steady_clock::now() >= startDeadline_) {
    whyNot = std::string(HelperName) + " did not come up in time";
    return false;
  }
  return false;
}

// The view is marked gone before the events are raised, so their handlers see IsAlive() false.
// Scripts asked for during the start are answered with Gone at the end of the same Poll.
void HelperWebView::StartFailed(const std::string& whyNot) {
  Engine::Debug::LogWarning("WebView: {0}", whyNot);
  process_.End(std::chrono::milliseconds(500));
  starting_ = false;
  alive_ = false;
  queued_.clear();
  // Like a page that could not load: the owner shows it so. Nobody asked to close it.
  OnPageErrorReceived(WebViewError::DidNotStart, whyNot);
  OnPageLoadFailed(WebViewError::DidNotStart, whyNot);
}

HelperWebView::~HelperWebView() {
  waiting_.clear();  // nobody is left to hear the answers
  Close();
}

void HelperWebView::Send(const std::string& line) {
  if (!alive_) return;
  if (starting_) {
    queued_.push_back(line);
    return;
  }
  // A failed write is only logged. Poll notices the helper's end by itself, from its output or its
  // exit.
  if (!process_.Write(line)) Engine::Debug::LogWarning("WebView: {0} no longer reads its input", HelperName);
}

void HelperWebView::Load(const std::string& url) { Send(Line({{"cmd", "load"}, {"url", url}})); }
void HelperWebView::GoBack() { Send(Line({{"cmd", "back"}})); }
void HelperWebView::Stop() { Send(Line({{"cmd", "stop"}})); }
void HelperWebView::Show() { Send(Line({{"cmd", "show"}})); }
void HelperWebView::Hide() { Send(Line({{"cmd", "hide"}})); }
void HelperWebView::SetShowSpinnerWhileLoading(bool show) { Send(Line({{"cmd", "spinner"}, {"on", show}})); }
void HelperWebView::SetBackgroundColor(float r, float g, float b, float a) {
  Send(Line({{"cmd", "background"}, {"rgba", {r, g, b, a}}}));
}

void HelperWebView::SetFrame(const WebViewRect& inGameWindow) {
  // Only the rectangle is sent: the parent window was settled when the helper started.
  WebViewRect r = WebViewService::Place(inGameWindow).rect;
  Send(Line({{"cmd", "frame"}, {"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}));
}

void HelperWebView::CleanCache() { Request("clean_cache", "", nullptr); }

void HelperWebView::AddJavaScript(const std::string& script, WebViewResultHandler done) {
  Request("add_script", script, std::move(done));
}

void HelperWebView::EvaluateJavaScript(const std::string& script, WebViewResultHandler done) {
  Request("eval", script, std::move(done));
}

// The handler is filed before `alive_` is tested, so a request on a view that has gone still gets
// its answer. Without a handler nothing is filed, and Dispatch ignores the result.
void HelperWebView::Request(const std::string& cmd, const std::string& script, WebViewResultHandler done) {
  long long id = nextId_++;
  // A view that has gone answers from the next Poll, like every other answer.
  auto patience = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options_.answerTimeoutSeconds));
  if (done) waiting_[id] = {std::move(done), std::chrono::steady_clock::now() + patience};
  if (!alive_) return;
  json m{{"cmd", cmd}, {"id", id}};
  if (cmd != "clean_cache") {
    m["script"] = script;
    m["load"] = load_;  // only for the page the caller knows of
  }
  Send(Line(m));
}

// With `input_` holding one whole line and half of another, the first call returns the whole line
// and the second returns false, leaving the half for later reads to complete.
bool HelperWebView::NextLine(std::string& line) {
  size_t nl = input_.find('\n');
  if (nl == std::string::npos) return false;
  line.assign(input_, 0, nl);
  input_.erase(0, nl + 1);
  return true;
}

void HelperWebView::Poll() {
  auto self = shared_from_this();  // a handler may let go of the last owner
  if (alive_ && starting_) {
    std::string whyNot;
    if (!HearStart(whyNot) && !whyNot.empty()) StartFailed(whyNot);
  }
  if (alive_ && !starting_) {
    process_.Flush();
    bool open = process_.Read(input_);
    auto now = std::chrono::steady_clock::now();
    if (now - lastNoted_ > std::chrono::seconds(1)) {
      process_.NoteDescendants();
      lastNoted_ = now;
    }
    std::string line;
    bool heard = false;
    // A handler may close the view; the lines behind that event are then not delivered.
    while (alive_ && NextLine(line)) {
      heard = true;
      Dispatch(line);
    }
    if (heard) lastHeard_ = now;
    // Tested after dispatching, so the last words of a helper that has ended are still heard.
    // Reading before Watch also helps when the game itself stalled: waiting lines count as a sign
    // of life first.
    if (alive_ && (!open || process_.Exited())) Gone();
    if (alive_) Watch(now);
  }
  if (!alive_ && !waiting_.empty()) {
    // Moved out first because a handler may make a new request; that one lands in the emptied map
    // and is answered by the next Poll.
    auto orphans = std::move(waiting_);
    waiting_.clear();
    for (auto& [id, w] : orphans) w.done({std::to_string(id), WebViewResult::Gone, "the web view has gone"});
  }
}

void HelperWebView::Watch(std::chrono::steady_clock::time_point now) {
  auto patience = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options_.answerTimeoutSeconds));
  if (now - lastHeard_ > patience) {
    Overstepped(WebViewError::StoppedAnswering, "it stopped answering");
    return;
  }
  if (now - lastPing_ > kPingEvery) {
    Send(Line({{"cmd", "ping"}}));
    lastPing_ = now;
  }
  if (options_.memoryLimitMB > 0 && now - lastMeasured_ > kMeasureEvery) {
    lastMeasured_ = now;
    long long bytes = MemoryBytes();
    // Widened before multiplying: 2048 MB is 2147483648 bytes, one more than a 32-bit int holds. A
    // limit of 0 or less turns the measuring off.
    if (bytes > static_cast<long long>(options_.memoryLimitMB) * 1024 * 1024) {
      Overstepped(WebViewError::TooMuchMemory, "it took " + std::to_string(bytes / (1024 * 1024)) +
                                                   " MB, more than the " + std::to_string(options_.memoryLimitMB) +
                                                   " MB allowed");
      return;
    }
  }
  // A page busy for ever leaves its questions open; they are answered here instead.
  std::vector<std::pair<long long, WebViewResultHandler>> overdue;
  // Overdue handlers are collected first and called after the loop, as they may add to `waiting_`
  // through Request.
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->second.deadline < now) {
      overdue.emplace_back(it->first, std::move(it->second.done));
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [id, done] : overdue)
    done({std::to_string(id), WebViewResult::NoAnswer, "the page did not answer in time"});
}

// The error is raised before Gone, so the owner learns the reason before OnShouldClose is called.
void HelperWebView::Overstepped(int code, const std::string& why) {
  Engine::Debug::LogError("WebView: {0} was ended: {1}", HelperName, why);
  process_.NoteDescendants();  // so WebKit's processes go too, once the helper has
  process_.Signal(SIGKILL);    // a stopped or busy helper will not read a quit
  std::string message = std::string(HelperName) + " was ended: " + why;
  OnPageErrorReceived(code, message);
  OnPageLoadFailed(code, message);
  Gone();
}

long long HelperWebView::MemoryBytes() const {
  long long total = 0;
  for (int pid : Processes()) total += PssBytes(pid);
  return total;
}

void HelperWebView::Dispatch(const std::string& line) {
  json m = json::parse(line, nullptr, false);
  if (!m.is_object()) {
    Engine::Debug::LogWarning("WebView: {0} said something that is not a message: {1}", HelperName, line);
    return;
  }
  std::string event = m.value("event", "");
  // Any event may carry these two, and they are taken before handlers run: a script requested from
  // OnPageFinished then carries the number of the page that has just finished.
  if (m.contains("load") && m["load"].is_number_integer()) load_ = m["load"].get<long long>();
  if (m.contains("back") && m["back"].is_boolean()) canGoBack_ = m["back"].get<bool>();
  if (event == "started") {
    url_ = m.value("url", "");
    OnPageStarted(url_);
  } else if (event == "url") {
    url_ = m.value("url", "");
  } else if (event == "finished") {
    url_ = m.value("url", "");
    OnPageFinished(m.value("status", 0), url_);
  } else if (event == "painted") {
    OnPagePainted(m.value("url", ""));
  } else if (event == "error") {
    int code = m.value("code", 0);
    std::string message = m.value("message", "");
    OnPageErrorReceived(code, message);
    // The first handler may have closed the view, and then the second event is not raised. A
    // message without "ended" counts as having ended the load.
    if (alive_ && m.value("ended", true)) OnPageLoadFailed(code, message);
  } else if (event == "result") {
    long long id = m.value("id", 0LL);
    auto it = waiting_.find(id);
    // Not found when the question was already answered as overdue, or had no handler.
    if (it == waiting_.end()) return;
    WebViewResultHandler done = std::move(it->second.done);
    // Erased before the call, so the handler runs once and may make requests or close the view.
    waiting_.erase(it);
    done({std::to_string(id), m.value("code", WebViewResult::Gone), m.value("data", "")});
  } else if (event == "close") {
    bool allowed = OnShouldClose ? OnShouldClose() : true;
    // Closing here clears `alive_`, so Poll does not go on to Gone and OnShouldClose is not asked
    // twice. A refusal leaves the view running.
    if (allowed) Close();
  }
}

// Tells the owner through OnShouldClose but ignores the answer, since there is nothing left to
// keep open. `goneTold_` limits this to once per view.
void HelperWebView::Gone() {
  if (goneTold_) return;
  goneTold_ = true;
  Engine::Debug::Log("WebView: {0} has gone", HelperName);
  if (OnShouldClose) OnShouldClose();
  Close();
}

// Can be called again without harm. The quit message goes only to a helper that is ready; End
// follows in either case. `waiting_` is left alone, for the next Poll to answer.
void HelperWebView::Close() {
  if (process_.pid() > 0) {
    if (alive_ && !starting_) process_.Write(Line({{"cmd", "quit"}}));
    process_.End(std::chrono::milliseconds(1000));
  }
  alive_ = false;
  starting_ = false;
  queued_.clear();
}

// Empty when no helper is running, so MemoryBytes is then 0.
std::vector<int> HelperWebView::Processes() const {
  std::vector<int> out;
  if (process_.pid() <= 0) return out;
  out.push_back(process_.pid());
  for (pid_t p : process_.Descendants()) out.push_back(p);
  return out;
}

}  // namespace Platform
