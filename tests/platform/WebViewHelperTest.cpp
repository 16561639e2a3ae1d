// The real web view: our WebKitGTK helper on a private X server, showing pages that a loopback
// server serves.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>

#include "net/LoopbackServer.h"
#include "platform/WebViewTestSupport.h"
#include "platform/webview/HelperWebView.h"

#ifdef KORVANE_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

using namespace std::chrono_literals;
using Platform::HelperWebView;
using Platform::WebViewResult;

// A checkout-like site: a page with Pay and Cancel, a script every page loads (cacheable, so
// the cache has something to keep), a page that never answers until the test ends.
class CheckoutSite {
 public:
  // The routes are registered before either server starts, so the first request already finds
  // them. The handlers capture this and write hits_, so they must have stopped before the members
  // go.
  CheckoutSite() {
    auto& http = server_.http();
    // Builds a handler that counts the visit and returns a fixed page. The body is captured by
    // value because the handler outlives this constructor. With no-store, loading a page again
    // asks the server again, which leaves /app.js as the cacheable part of the site.
    auto page = [this](const std::string& body) {
      return [this, body](const httplib::Request& req, httplib::Response& res) {
        Count(req.path);
        res.set_header("Cache-Control", "no-store");
        res.set_content(body, "text/html");
      };
    };
    http.Get("/checkout", page("<html><head><script src=\"/app.js\"></script></head><body>"
                               "<p id=\"amount\">$4.99</p>"
                               "<button id=\"pay\" onclick=\"location.href='/return?paid=1'\">Pay</button>"
                               "<button id=\"cancel\" onclick=\"location.href='/return?cancel=1'\">Cancel</button>"
                               "</body></html>"));
    http.Get("/other", page("<html><head><script src=\"/app.js\"></script></head><body>other</body></html>"));
    http.Get("/return", page("<html><body>thank you</body></html>"));
    http.Get("/app.js", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      // An hour outlasts the test run, so a second request for the script means that the cache was
      // emptied, not that the entry grew old.
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content("window.appLoads = (window.appLoads || 0) + 1;", "application/javascript");
    });
    http.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before the lock is taken, because Count locks the same non-recursive mutex. The
      // count also tells a test that the request has arrived and the load is under way.
      Count(req.path);
      std::unique_lock<std::mutex> lock(mutex_);
      // The wait gives up the mutex while it blocks, so other handlers can still count and Hits
      // can still read. The predicate also covers a release that came before the wait began.
      released_.wait_for(lock, 10s, [this] { return release_; });
      res.set_content("late", "text/html");
    });
    other_.http().Get("/elsewhere", page("<html><body>another site</body></html>"));
    started_ = server_.Start() && other_.Start();
  }
  // Release comes before Stop, or a blocked /slow handler could go on for up to ten seconds. The
  // servers are stopped here rather than left to their own destructors, because the mutex, the
  // condition and the counts are declared after them and so are destroyed first.
  ~CheckoutSite() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.Stop();
    other_.Stop();
  }
  bool ok() const { return started_; }
  std::string Url(const std::string& path) const { return server_.root() + path; }
  // A page of another site (another origin).
  std::string Elsewhere() const { return other_.root() + "/elsewhere"; }
  // A path that was never asked for reads as 0, since the map's operator[] adds a zero entry. That
  // insertion is why this method is not const.
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[path];
  }

 private:
  void Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++hits_[path];
  }
  KorvaneTest::LoopbackServer server_, other_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::map<std::string, int> hits_;
  bool started_ = false;
};

// A port nothing listens on.
int ClosedPort() {
  // Binding to port 0 makes the system pick a free port, and getsockname reads back which one. The
  // socket never listens and is closed before the number is returned, so a connection there is
  // refused.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Processes take a moment to go, so this looks again every 10 ms. The check comes before the
// deadline test, so even a zero limit gets one look, and an empty list is true at once.
bool AllGone(const std::vector<int>& pids, std::chrono::milliseconds within) {
  auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    bool any = false;
    for (int p : pids) any = any || KorvaneTest::ProcessAlive(p);
    if (!any) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

class RealWebView : public ::testing::Test {
 protected:
  // The display is a member, so it is up before the helper is started here. A failed ASSERT leaves
  // SetUp early and the test body is not run, so tests may use view_ without a null check. The
  // events are subscribed before the first load, so none of its events is missed.
  void SetUp() override {
    KORVANE_REQUIRE_WEBVIEW_HELPER();
    ASSERT_TRUE(display_.ok()) << display_.error();
    ASSERT_TRUE(site_.ok());
    std::string whyNot;
    view_ = HelperWebView::Start(HelperWebView::DefaultHelperPath(), {}, whyNot);
    ASSERT_TRUE(view_) << whyNot;
    subs_.push_back(view_->OnPageStarted.Subscribe([this](const std::string& url) { started_.push_back(url); }));
    // Both lists grow together, so statuses_[i] belongs to finished_[i].
    subs_.push_back(view_->OnPageFinished.Subscribe([this](int status, const std::string& url) {
      finished_.push_back(url);
      statuses_.push_back(status);
    }));
    subs_.push_back(
        view_->OnPageErrorReceived.Subscribe([this](int code, const std::string&) { errors_.push_back(code); }));
  }

  // Loads a page and waits for it to finish (or fail).
  bool LoadAndWait(const std::string& url) {
    // Counts both outcomes together: with one page finished and no errors the sum is 1, and the
    // wait ends when it reaches 2. True therefore also means a failed load, and the caller must
    // look at the lists to tell which it was.
    size_t before = finished_.size() + errors_.size();
    view_->Load(url);
    return KorvaneTest::PollUntil(*view_, [&] { return finished_.size() + errors_.size() > before; });
  }
  // For navigations that did not start with LoadAndWait, such as a click or going back. It
  // compares only the latest finished page, so it returns at once if that address was already the
  // last one.
  bool Finished(const std::string& url) {
    return KorvaneTest::PollUntil(*view_, [&] { return !finished_.empty() && finished_.back() == url; });
  }
  // Turns the callback into a plain return value by polling the view until the answer comes. If
  // none comes, the expectation fails with the script's text and an empty result is returned.
  WebViewResult Evaluate(const std::string& script) {
    WebViewResult r;
    bool answered = false;
    view_->EvaluateJavaScript(script, [&](const WebViewResult& res) {
      r = res;
      answered = true;
    });
    EXPECT_TRUE(KorvaneTest::PollUntil(*view_, [&] { return answered; })) << script;
    return r;
  }

  // The order matters on the way out: members are destroyed from last to first, so the
  // subscriptions go before the view, and the view before the site and the X display its helper
  // uses.
  KorvaneTest::XvfbDisplay display_;
  CheckoutSite site_;
  std::shared_ptr<HelperWebView> view_;
  std::vector<Engine::Subscription> subs_;
  std::vector<std::string> started_, finished_;
  std::vector<int> statuses_, errors_;
};

TEST_F(RealWebView, PaysThroughAnEvaluatedClickRunsInjectedScriptsAndEndsWithItsProcesses) {
  ASSERT_TRUE(LoadAndWait(site_.Url("/checkout")));
  ASSERT_EQ(finished_, std::vector<std::string>{site_.Url("/checkout")});
  EXPECT_EQ(started_.front(), site_.Url("/checkout"));
  EXPECT_EQ(statuses_.front(), 200);
  EXPECT_EQ(view_->Url(), site_.Url("/checkout"));

  // An added script is run in the page shown at once.
  WebViewResult added;
  bool addAnswered = false;
  view_->AddJavaScript("function all() { document.getElementById('amount').textContent = 'by script'; return 42; }",
                       [&](const WebViewResult& r) {
                         added = r;
                         addAnswered = true;
                       });
  ASSERT_TRUE(KorvaneTest::PollUntil(*view_, [&] { return addAnswered; }));
  EXPECT_TRUE(added.Succeeded()) << added.resultCode << " " << added.data;
  EXPECT_EQ(Evaluate("all()").data, "42");
  // A string result arrives bare, without quotes, while the object below arrives as JSON text.
  EXPECT_EQ(Evaluate("document.getElementById('amount').textContent").data, "by script");
  EXPECT_EQ(Evaluate("({paid: true, coins: [1, 2]})").data, R"({"paid":true,"coins":[1,2]})");
  WebViewResult broken = Evaluate("this is not a script");
  EXPECT_FALSE(broken.Succeeded());
  EXPECT_NE(broken.resultCode, "");

  // The click starts the navigation, and the trailing 'clicked' gives the script a value of its
  // own to answer with.
  EXPECT_TRUE(Evaluate("document.getElementById('pay').click(); 'clicked'").Succeeded());
  ASSERT_TRUE(Finished(site_.Url("/return?paid=1")));
  EXPECT_EQ(view_->Url(), site_.Url("/return?paid=1"));
  EXPECT_EQ(Evaluate("typeof all").data, "undefined") << "the next page starts clean";

  // The list has to be taken while the view exists, because after the reset there is nothing left
  // to ask.
  std::vector<int> processes = view_->Processes();
  EXPECT_GE(processes.size(), 2u) << "the helper and WebKit's own processes";
  view_.reset();
  EXPECT_TRUE(AllGone(processes, 3s));
}

// Like Evaluate, but a missing answer is no failure here: the result keeps its "unanswered" mark
// and the caller's own check shows it.
WebViewResult AddScript(HelperWebView& view, const std::string& script) {
  WebViewResult r{"", "unanswered", ""};
  bool answered = false;
  view.AddJavaScript(script, [&](const WebViewResult& res) {
    r = res;
    answered = true;
  });
  KorvaneTest::PollUntil(view, [&] { return answered; });
  return r;
}

// A script chosen for a page runs there once: not again in the same page, not in other sites'
// pages, and not by itself when the page loads again.
TEST_F(RealWebView, AScriptRunsOnlyInThePageItWasChosenForOncePerLoad) {
  // Each run adds one to a counter kept in the page, so a second run in the same page would read
  // "2".
  const std::string script = "window.runs = (window.runs || 0) + 1; function all() { return 'ran'; }";
  ASSERT_TRUE(LoadAndWait(site_.Url("/checkout")));
  EXPECT_TRUE(AddScript(*view_, script).Succeeded());
  EXPECT_EQ(AddScript(*view_, script).resultCode, WebViewResult::AlreadyRan);
  EXPECT_EQ(Evaluate("window.runs").data, "1");
  EXPECT_EQ(Evaluate("all()").data, "ran");

  ASSERT_TRUE(LoadAndWait(site_.Elsewhere()));
  // typeof gives "undefined" for a name that does not exist instead of throwing, so both names can
  // be probed in one script.
  EXPECT_EQ(Evaluate("typeof all + ' ' + typeof window.runs").data, "undefined undefined") << "another site";

  for (const char* again : {"load", "reload"}) {
    if (std::string(again) == "load") {
      ASSERT_TRUE(LoadAndWait(site_.Url("/checkout")));
    } else {
      // Taken before the script is sent, since the reloaded page may finish while Evaluate is
      // still polling. The page reloads itself here, so LoadAndWait, which starts a load of its
      // own, would not do.
      size_t before = finished_.size();
      EXPECT_TRUE(Evaluate("location.reload(); 1").Succeeded());
      ASSERT_TRUE(KorvaneTest::PollUntil(*view_, [&] { return finished_.size() > before; }));
    }
    EXPECT_EQ(Evaluate("typeof all").data, "undefined") << again << ": nothing stacked up from before";
    EXPECT_TRUE(AddScript(*view_, script).Succeeded()) << again;
    // The count is back at 1, not 2: the new page has a new window object, and the script ran in
    // it once.
    EXPECT_EQ(Evaluate("window.runs").data, "1") << again;
  }
}

// A script sent for a page that is no longer shown is refused, whatever the page now is.
TEST_F(RealWebView, AScriptForAPageNoLongerShownIsRefused) {
  // Speaks to the helper directly, one JSON command per line, so that the test can choose the load
  // number that goes with a script.
  Platform::ChildProcess helper;
  std::string error, out;
  ASSERT_TRUE(helper.Start({HelperWebView::DefaultHelperPath()}, error)) << error;
  // Collects output until the text turns up, the helper's output ends or ten seconds pass. What
  // was read is never cleared, so each text waited for must be one that has not appeared before,
  // which is why the commands use different ids.
  auto lineWith = [&](const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      helper.WaitReadable(100ms);
      if (!helper.Read(out)) break;
    }
    return out.find(text) != std::string::npos;
  };
  ASSERT_TRUE(lineWith("\"ready\""));
  helper.Write("{\"cmd\":\"load\",\"url\":\"" + site_.Url("/checkout") + "\"}\n");
  ASSERT_TRUE(lineWith("\"finished\""));
  // Only one page has been loaded, so load 99 cannot be the page shown. The refusal comes back
  // under the same id with code -3.
  helper.Write("{\"cmd\":\"add_script\",\"id\":7,\"load\":99,\"script\":\"window.ran = 1\"}\n");
  ASSERT_TRUE(lineWith("\"id\":7"));
  EXPECT_NE(out.find("\"code\":\"-3\""), std::string::npos) << out;
  // The same page under its real number, 1, does answer, and it shows that the refused script left
  // no trace.
  helper.Write("{\"cmd\":\"eval\",\"id\":8,\"load\":1,\"script\":\"typeof window.ran\"}\n");
  ASSERT_TRUE(lineWith("\"id\":8"));
  EXPECT_NE(out.find("\"data\":\"undefined\""), std::string::npos) << out;
  helper.End(1000ms);
}

TEST_F(RealWebView, BackStopAFailedLoadAndCleanCacheDoWhatTheySay) {
  ASSERT_TRUE(LoadAndWait(site_.Url("/checkout")));
  ASSERT_TRUE(LoadAndWait(site_.Url("/other")));
  EXPECT_EQ(site_.Hits("/app.js"), 1) << "the second page takes the script from the cache";

  view_->GoBack();
  // /checkout finished earlier too, but the last finished page is /other, so this cannot pass
  // before the way back is complete.
  ASSERT_TRUE(Finished(site_.Url("/checkout")));
  EXPECT_EQ(view_->Url(), site_.Url("/checkout"));

  // Stop: the page that never answers is given up, with an error and no finish.
  size_t finishedBefore = finished_.size();
  view_->Load(site_.Url("/slow"));
  // Stop must meet a load in progress, so the test first waits until the server has seen the
  // request.
  ASSERT_TRUE(KorvaneTest::PollUntil(*view_, [&] { return site_.Hits("/slow") == 1; }));
  view_->Stop();
  ASSERT_TRUE(KorvaneTest::PollUntil(
      *view_, [&] { return !errors_.empty(); }, 5s));
  EXPECT_EQ(finished_.size(), finishedBefore);

  // A failed load shows no error page of its own and does not swallow the next load.
  errors_.clear();
  ASSERT_TRUE(LoadAndWait("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/nothing"));
  EXPECT_EQ(errors_.size(), 1u);
  ASSERT_TRUE(LoadAndWait(site_.Url("/other")));
  EXPECT_EQ(finished_.back(), site_.Url("/other"));
  // Only web pages: a local file is refused with an error and the page stays.
  ASSERT_TRUE(LoadAndWait("file:///etc/hostname"));
  // One error from the closed port and one from the file address; the load of /other between them
  // added none.
  EXPECT_EQ(errors_.size(), 2u);
  EXPECT_EQ(view_->Url(), site_.Url("/other"));

  // Clean cache drops the cached script, and only the cache: the cookie stays.
  EXPECT_TRUE(Evaluate("document.cookie = 'kept=1; path=/'; document.cookie").Succeeded());
  // Still 1 after all the loads above, so the 2 below can only come from the cleaning.
  EXPECT_EQ(site_.Hits("/app.js"), 1);
  view_->CleanCache();
  ASSERT_TRUE(LoadAndWait(site_.Url("/checkout")));
  EXPECT_EQ(site_.Hits("/app.js"), 2);
  EXPECT_EQ(Evaluate("document.cookie").data, "kept=1");
}

#ifdef KORVANE_TEST_X11
// The helper's top-level window: shown, and carrying the process id GTK puts on it (its hidden
// group leader window carries it too).
Window FindWindowOf(Display* dpy, Window under, long pid) {
  // With True the atom is looked up but not created. If no client has made it yet, no window can
  // carry the property, and the search ends with 0.
  Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", True);
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (pidAtom == None || !XQueryTree(dpy, under, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Asks for a single item. Xlib hands out 32-bit properties as an array of long, whatever the
    // size of a long, hence the cast to long.
    if (XGetWindowProperty(dpy, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && *reinterpret_cast<long*>(data) == pid) {
      XWindowAttributes attrs;
      if (XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable) found = children[i];
    }
    if (data) XFree(data);
    // Goes down into children that did not match, so a window placed inside another one, such as a
    // frame, is found too.
    if (!found) found = FindWindowOf(dpy, children[i], pid);
  }
  if (children) XFree(children);
  return found;
}

// What a window manager sends when the player presses the window's close button.
bool SendDeleteWindow(long pid) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  Window w = FindWindowOf(dpy, DefaultRootWindow(dpy), pid);
  if (w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, so no window manager has to be running.
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XFlush(dpy);
  }
  XCloseDisplay(dpy);
  return w != 0;
}

TEST_F(RealWebView, TheWindowsCloseButtonAsksAndClosesOnlyWhenAllowed) {
  ASSERT_TRUE(LoadAndWait(site_.Url("/checkout")));
  int asked = 0;
  bool allow = false;
  // The callback holds allow by reference, so setting it further down changes the next answer
  // without a new callback.
  view_->OnShouldClose = [&] {
    ++asked;
    return allow;
  };
  ASSERT_TRUE(SendDeleteWindow(view_->pid()));
  ASSERT_TRUE(KorvaneTest::PollUntil(*view_, [&] { return asked == 1; }));
  EXPECT_TRUE(view_->IsAlive()) << "refused: the view stays";
  EXPECT_EQ(Evaluate("1 + 1").data, "2");

  allow = true;
  std::vector<int> processes = view_->Processes();
  ASSERT_TRUE(SendDeleteWindow(view_->pid()));
  ASSERT_TRUE(KorvaneTest::PollUntil(*view_, [&] { return asked == 2; }));
  EXPECT_FALSE(view_->IsAlive());
  EXPECT_TRUE(AllGone(processes, 3s));
}
#endif

TEST_F(RealWebView, AHelperThatDiesReadsAsClosedAndAnswersWhatWasPending) {
  ASSERT_TRUE(LoadAndWait(site_.Url("/checkout")));
  int asked = 0;
  view_->OnShouldClose = [&] {
    ++asked;
    return false;  // gone is gone, whatever the answer
  };
  std::vector<int> processes = view_->Processes();
  // With fewer than two processes, the check at the end would say nothing about WebKit's own.
  ASSERT_GE(processes.size(), 2u);
  // SIGKILL cannot be caught, so the helper gets no chance to end its children or to say goodbye.
  ASSERT_EQ(kill(view_->pid(), SIGKILL), 0);
  WebViewResult late;
  bool answered = false;
  // Asked after the kill, so nobody is left to reply: the view itself must answer with a failure,
  // or the caller would wait for ever.
  view_->EvaluateJavaScript("1", [&](const WebViewResult& r) {
    late = r;
    answered = true;
  });
  ASSERT_TRUE(KorvaneTest::PollUntil(*view_, [&] { return asked == 1 && answered; }));
  EXPECT_FALSE(view_->IsAlive());
  EXPECT_FALSE(late.Succeeded());
  EXPECT_TRUE(AllGone(processes, 3s)) << "WebKit's processes go with the helper";
}

// A plain TEST without the fixture, because the fixture brings up a display and this test sets
// DISPLAY itself for each case.
TEST(WebViewService, SaysWhyWhenThereIsNoDisplayOrNoHelper) {
  struct Case {
    const char* display;
    std::string helper;
    const char* says;
  } cases[] = {
      {"", HelperWebView::DefaultHelperPath(), "no display"},
      {":0", "/nonexistent/korvane-webview", "not found at /nonexistent/korvane-webview"},
      // The helper starts, finds no X server there and says so before it leaves.
      {":987", KorvaneTest::WebViewHelperBuilt() ? HelperWebView::DefaultHelperPath() : "", "cannot open the display"},
  };
  // Copied into strings before any change, since setenv and unsetenv may invalidate the pointers
  // that getenv returned.
  std::string previousDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  std::string previousWayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  // A Wayland session on the developer's machine would otherwise count as a display and spoil the
  // cases without one.
  unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    if (c.helper.empty()) continue;  // needs the helper, which was not built
    // An empty display in a case stands for an unset variable, not for one set to an empty text.
    if (*c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    std::string whyNot;
    EXPECT_EQ(HelperWebView::Start(c.helper, {}, whyNot), nullptr);
    EXPECT_NE(whyNot.find(c.says), std::string::npos) << whyNot;
  }
  if (previousDisplay.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", previousDisplay.c_str(), 1);
  if (!previousWayland.empty()) setenv("WAYLAND_DISPLAY", previousWayland.c_str(), 1);
}

}  // namespace
