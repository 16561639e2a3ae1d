// The real web view against pages that misbehave: addresses that are not web pages, downloads,
// dialogs, pages that never load, eat memory or hang, and a helper that stops answering. Each
// page is served on loopback; the helper runs on a private X server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "net/LoopbackServer.h"
#include "platform/WebViewTestSupport.h"
#include "platform/webview/HelperWebView.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Platform::HelperWebView;
using Platform::WebViewError;
using Platform::WebViewOptions;
using Platform::WebViewResult;

// Sent as the body of both downloads, so a saved copy can be recognised by its content, whatever
// name it was given.
const char* kAttachmentMark = "KORVANE-ATTACHMENT-BODY";

class HostileSite {
 public:
  HostileSite() {
    auto& http = server_.http();
    auto page = [](const std::string& body) {
      return [body](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(body, "text/html");
      };
    };
    // Each link leaves the page in a different way, and the tests click them by id. The text in
    // the paragraph serves to prove later that this page is still the one shown.
    http.Get("/page", page("<html><body><p id=\"p\">a web page</p>"
                           "<a id=\"data\" href=\"data:text/html,<p>from a data link</p>\" target=\"_blank\">d</a>"
                           "<a id=\"attachment\" href=\"/attachment\">a</a>"
                           "<a id=\"binary\" href=\"/binary\">b</a>"
                           "<a id=\"saveas\" href=\"/page\" download=\"page.html\">s</a>"
                           "<input id=\"field\"></body></html>"));
    // Here the server and not a script sends the view to a file, so the address changes in the
    // middle of a load.
    http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "file:///etc/hostname");
    });
    // Plain text could be shown, so it is the Content-Disposition header alone that makes this a
    // download. /binary is the opposite case: no such header, but a type that cannot be shown.
    http.Get("/attachment", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Disposition", "attachment; filename=\"receipt.txt\"");
      res.set_content(kAttachmentMark, "text/plain");
    });
    http.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kAttachmentMark, "application/octet-stream");
    });
    // The timer is set before confirm and prompt, which block the script until they are answered,
    // so window.answers exists only once both have returned. Each alert blocks in the same way, so
    // the counter keeps growing only while alerts keep being closed.
    http.Get("/dialogs", page("<html><body><script>"
                              "window.asked = 0;"
                              "setInterval(() => { window.asked++; alert('again'); }, 5);"
                              "window.answers = [confirm('sure?'), prompt('name?', 'x')];"
                              "</script>dialogs</body></html>"));
    // Each round keeps 4 x 16 MB = 64 MB, so a limit of 700 MB is passed after about eleven
    // rounds. Filling the arrays makes the memory really used, and the kept list prevents its
    // collection. The timer between rounds lets the page finish loading and go on.
    http.Get("/hog", page("<html><body><script>"
                          "const kept = [];"
                          "function more() { for (let i = 0; i < 4; i++) { const b = new Uint8Array(16 << 20);"
                          " b.fill(7); kept.push(b); } setTimeout(more, 0); }"
                          "more();</script>hungry</body></html>"));
    // Never answers, or answers half a page and then nothing, until the test ends.
    http.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      Hold();
      res.set_content("late", "text/html");
    });
    http.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      // The provider is called again with the offset reached so far. At offset 0 it sends the
      // first half; the next call has a larger offset and blocks in Hold, so the browser has a
      // started page that does not end.
      res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          std::string head = "<html><body><p>half a page";
          sink.write(head.data(), head.size());
          return true;
        }
        Hold();
        sink.done();
        return true;
      });
    });
    started_ = server_.Start() && other_.Start();
    other_.http().Get("/elsewhere", page("<html><body>another site</body></html>"));
  }
  // The flag is set and announced before the servers stop, so that handlers waiting in Hold return
  // at once instead of using up their twenty seconds.
  ~HostileSite() {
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
  std::string Elsewhere() const { return other_.root() + "/elsewhere"; }

 private:
  // Once release_ is set, later calls return at once as well. Twenty seconds is longer than the
  // ten that the slow-page test waits for its error, so the server does not complete a page while
  // that test is still waiting.
  void Hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait_for(lock, 20s, [this] { return release_; });
  }
  KorvaneTest::LoopbackServer server_, other_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  bool started_ = false;
};

struct PageError {
  int code;
  std::string message;
};

class HostilePage : public ::testing::Test {
 protected:
  // Does not start the view, unlike a usual fixture: each test calls Start itself, after choosing
  // its options and, where needed, a private home.
  void SetUp() override {
    KORVANE_REQUIRE_WEBVIEW_HELPER();
    ASSERT_TRUE(display_.ok()) << display_.error();
    ASSERT_TRUE(site_.ok());
  }
  // The view goes first, so its helper is no longer using the home folder when that is removed.
  // home_ is empty unless PrivateHome was called, and then HOME is left alone. Removal takes an
  // error code so that a leftover file cannot throw out of the teardown.
  void TearDown() override {
    if (view_) view_.reset();
    if (!home_.empty()) {
      if (previousHome_.empty())
        unsetenv("HOME");
      else
        setenv("HOME", previousHome_.c_str(), 1);
      std::error_code ec;
      fs::remove_all(home_, ec);
    }
  }

  // Returns false instead of going on with a null view, so callers wrap it in ASSERT_TRUE and stop
  // there. The events are subscribed before any load.
  bool Start(WebViewOptions options = {}) {
    std::string whyNot;
    view_ = HelperWebView::Start(HelperWebView::DefaultHelperPath(), options, whyNot);
    EXPECT_TRUE(view_) << whyNot;
    if (!view_) return false;
    // Addresses from both started and finished pages go into urls_, so AnyNonWebPage notices one
    // that only began to load.
    subs_.push_back(view_->OnPageStarted.Subscribe([this](const std::string& url) { urls_.push_back(url); }));
    subs_.push_back(view_->OnPageFinished.Subscribe([this](int, const std::string& url) {
      urls_.push_back(url);
      finished_.push_back(url);
    }));
    subs_.push_back(view_->OnPageErrorReceived.Subscribe([this](int code, const std::string& message) {
      errors_.push_back({code, message});
    }));
    return true;
  }
  // A home folder of the test's own, for the helper to (not) save files into.
  void PrivateHome() {
    // Must run before Start, because the helper takes its environment from this process when it is
    // launched. The process id in the name keeps test runs side by side apart, and a folder left
    // by an earlier run is emptied first.
    if (const char* h = std::getenv("HOME")) previousHome_ = h;
    home_ = fs::temp_directory_path() / ("korvane_webview_home_" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
  }
  bool Poll(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
    return KorvaneTest::PollUntil(*view_, done, timeout);
  }
  // True means that the load ended, well or badly; tests that care look at finished_ or errors_
  // afterwards.
  bool LoadAndWait(const std::string& url) {
    size_t before = finished_.size() + errors_.size();
    view_->Load(url);
    return Poll([&] { return finished_.size() + errors_.size() > before; });
  }
  // Searches all errors received so far, not just new ones, so an earlier error with the same code
  // satisfies it at once.
  bool ErrorWith(int code, std::chrono::milliseconds timeout = 15s) {
    return Poll([&] { return std::any_of(errors_.begin(), errors_.end(), [&](auto& e) { return e.code == code; }); },
                timeout);
  }
  // A missing answer is not a test failure here, since some tests expect it: the result then keeps
  // its "unanswered" mark for the caller to judge.
  WebViewResult Evaluate(const std::string& script, std::chrono::milliseconds timeout = 15s) {
    WebViewResult r{"", "unanswered", ""};
    bool answered = false;
    view_->EvaluateJavaScript(script, [&](const WebViewResult& res) {
      r = res;
      answered = true;
    });
    Poll([&] { return answered; }, timeout);
    return r;
  }
  bool AnyNonWebPage() const {
    return std::any_of(urls_.begin(), urls_.end(), [](const std::string& u) { return u.rfind("http", 0) != 0; });
  }

  // Destroyed in reverse, so the subscriptions and the view are gone before the site and the
  // display they depend on.
  KorvaneTest::XvfbDisplay display_;
  HostileSite site_;
  std::shared_ptr<HelperWebView> view_;
  std::vector<Engine::Subscription> subs_;
  std::vector<std::string> urls_, finished_;
  std::vector<PageError> errors_;
  fs::path home_;
  std::string previousHome_;
};

struct EscapeCase {
  const char* name;
  const char* script;  // run in /page; tries to leave for an address that is not a web page
  bool told;           // refused by the view, which says so (WebKit refuses the others itself)
};

// GoogleTest finds this by the argument's type and prints the name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class HostileEscapes : public HostilePage, public ::testing::WithParamInterface<EscapeCase> {};

// Whatever the page does, the checkout view shows web pages only, and says when it refused.
TEST_P(HostileEscapes, AnAddressThatIsNotAWebPageIsRefusedAndThePageStays) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  // ErrorWith looks at the whole list, so it has to be empty before the escape is tried.
  ASSERT_TRUE(errors_.empty());
  EXPECT_TRUE(Evaluate(GetParam().script).Succeeded());
  if (GetParam().told) {
    EXPECT_TRUE(ErrorWith(WebViewError::RefusedAddress, 5s)) << "the view says it refused";
  }
  // The condition is never true, so the view is polled for the full half second. A plain sleep
  // would not take in the events of a late load.
  KorvaneTest::PollUntil(
      *view_, [] { return false; }, 500ms);  // time for a load that slipped through
  // The page and the view are both asked, since either could have moved on without the other.
  EXPECT_EQ(Evaluate("location.href").data, site_.Url("/page"));
  EXPECT_EQ(Evaluate("document.getElementById('p').textContent").data, "a web page");
  EXPECT_FALSE(AnyNonWebPage());
  EXPECT_EQ(view_->Url(), site_.Url("/page"));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HostileEscapes,
    ::testing::Values(EscapeCase{"WindowOpenOfAFile", "window.open('file:///etc/hostname'); 1", true},
                      EscapeCase{"DataLinkToANewWindow", "document.getElementById('data').click(); 1", true},
                      EscapeCase{"WindowOpenOfData", "window.open('data:text/html,<p>x</p>', '_blank'); 1", true},
                      EscapeCase{"LocationToAFile", "location.href = 'file:///etc/hostname'; 1", false},
                      EscapeCase{"FormToAFile",
                                 "const f = document.createElement('form'); f.action = 'file:///etc/hostname';"
                                 " document.body.appendChild(f); f.submit(); 1",
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// WebKit ends the page's process for it, or we refuse it first: either way the load has failed,
// and says so.
TEST_F(HostilePage, ARedirectToAFileFailsTheLoadWithAnError) {
  ASSERT_TRUE(Start());
  // Waits for an error alone instead of using LoadAndWait, which would also accept a load that
  // finished.
  view_->Load(site_.Url("/to-file"));
  ASSERT_TRUE(Poll([&] { return !errors_.empty(); }, 5s)) << "a load that was refused ends in an error";
  EXPECT_TRUE(errors_[0].code == WebViewError::RefusedAddress || errors_[0].code == WebViewError::PageEnded)
      << errors_[0].code << " " << errors_[0].message;
  EXPECT_TRUE(finished_.empty());
  EXPECT_FALSE(AnyNonWebPage());
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  EXPECT_EQ(finished_.back(), site_.Url("/page"));
}

// Nothing is saved: not a file the server sends as an attachment, not one the browser cannot
// show, not a page the link asks to save.
TEST_F(HostilePage, NothingIsDownloaded) {
  // Before Start, so that the helper sees the private folder as its home.
  PrivateHome();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  for (const char* link : {"attachment", "binary", "saveas"}) {
    // Each click waits for an error of its own before the next link is tried, so the last error
    // belongs to the link being tested.
    size_t before = errors_.size();
    EXPECT_TRUE(Evaluate("document.getElementById('" + std::string(link) + "').click(); 1").Succeeded());
    ASSERT_TRUE(Poll([&] { return errors_.size() > before; }, 5s)) << link;
    EXPECT_EQ(errors_.back().code, WebViewError::DownloadRefused) << link << ": " << errors_.back().message;
  }
  size_t before = errors_.size();
  // The same attachment once more, this time as a load asked of the view instead of a click in the
  // page.
  view_->Load(site_.Url("/attachment"));
  ASSERT_TRUE(Poll([&] { return errors_.size() > before; }, 5s));
  EXPECT_EQ(errors_.back().code, WebViewError::DownloadRefused);
  KorvaneTest::PollUntil(
      *view_, [] { return false; }, 500ms);
  EXPECT_EQ(Evaluate("location.href").data, site_.Url("/page")) << "the page stays";

  std::vector<std::string> saved;
  for (const auto& e : fs::recursive_directory_iterator(home_, fs::directory_options::skip_permission_denied)) {
    // The mark is a short text, so larger files, which cannot be a bare copy of it, are not read.
    if (!e.is_regular_file() || e.file_size() > 4096) continue;
    std::ifstream f(e.path());
    std::string text((std::istreambuf_iterator<char>(f)), {});
    // The name is checked as well as the content, because a saved page.html would hold the page
    // and not the mark.
    if (text.find(kAttachmentMark) != std::string::npos || e.path().filename() == "receipt.txt" ||
        e.path().filename() == "page.html")
      saved.push_back(e.path().string());
  }
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(saved.empty()) << saved.front();
}

// Nobody answers a page's dialogs, so the view does, at once: the page goes on, and so do we.
TEST_F(HostilePage, DialogsAreAnsweredAtOnceAndTheViewKeepsAnswering) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(LoadAndWait(site_.Url("/dialogs")));
  ASSERT_FALSE(finished_.empty()) << "the page finished loading";
  // Both dialogs were dismissed: confirm gives false and prompt gives null, not its suggested 'x'.
  EXPECT_EQ(Evaluate("JSON.stringify(window.answers)", 5s).data, "[false,null]");
  // Every round of this poll runs a script in the page, so it also shows that the view answers
  // between alerts. More than 20 of them means they are closed again and again, not just once.
  ASSERT_TRUE(Poll([&] { return Evaluate("window.asked > 20 ? 'many' : 'few'", 5s).data == "many"; }, 10s))
      << "the alerts come and go";
  EXPECT_EQ(Evaluate("1 + 1", 5s).data, "2");
}

struct SlowCase {
  const char* name;
  const char* path;
};

void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

class HostileSlowPages : public HostilePage, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(HostileSlowPages, APageThatHasNotLoadedInTimeHasFailed) {
  WebViewOptions options;
  options.loadTimeoutSeconds = 0.5;
  ASSERT_TRUE(Start(options));
  auto started = std::chrono::steady_clock::now();
  view_->Load(site_.Url(GetParam().path));
  ASSERT_TRUE(ErrorWith(WebViewError::LoadTimedOut, 10s));
  // Well under the twenty seconds the server holds back, so it was the view's own limit of 0.5 s
  // that ended the load and not the server.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_NE(errors_.back().message.find("0.5 s"), std::string::npos) << errors_.back().message;
  EXPECT_TRUE(finished_.empty());
  // The view is still there for the next page.
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  EXPECT_EQ(finished_.back(), site_.Url("/page"));
}

INSTANTIATE_TEST_SUITE_P(Pages, HostileSlowPages,
                         ::testing::Values(SlowCase{"NeverAnswers", "/silent"}, SlowCase{"StopsHalfWay", "/trickle"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page that keeps taking memory: the view is ended, says why, and leaves nothing behind.
TEST_F(HostilePage, APageThatEatsMemoryEndsTheViewWithAnError) {
  WebViewOptions options;
  options.memoryLimitMB = 700;
  ASSERT_TRUE(Start(options));
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  long long calm = view_->MemoryBytes();
  // The limit in bytes: 700 shifted left by 20 is 734,003,200. If a plain page already passed it,
  // the error below would say nothing about the greedy one.
  ASSERT_LT(calm, 700ll << 20) << "a plain page fits";
  std::vector<int> processes = view_->Processes();
  bool closed = false;
  view_->OnShouldClose = [&] {
    closed = true;
    return true;
  };
  long long peak = 0;
  view_->Load(site_.Url("/hog"));
  ASSERT_TRUE(KorvaneTest::PollUntil(
      *view_, [&] { return !errors_.empty() && errors_.back().code == WebViewError::TooMuchMemory; }, 30s,
      [&] {
        // Runs while polling and keeps the largest value seen. It is for the printed line only,
        // and a view that has ended is not asked.
        if (view_->IsAlive()) peak = std::max(peak, view_->MemoryBytes());
      }));
  EXPECT_NE(errors_.back().message.find("700 MB"), std::string::npos) << errors_.back().message;
  EXPECT_TRUE(closed) << "a view that was ended asks to close";
  EXPECT_FALSE(view_->IsAlive());
  // The greedy page may have brought processes that were not in the first list, so those the view
  // knows now are added. They are checked without a wait: by the time the error is seen, all must
  // be gone.
  for (int p : view_->Processes()) processes.push_back(p);
  for (int p : processes) EXPECT_FALSE(KorvaneTest::ProcessAlive(p)) << p;
  std::printf("memory: %lld MB calm, %lld MB at most seen, limit 700 MB\n", calm >> 20, peak >> 20);
}

// A helper that stops answering (here: stopped) is ended, and what was asked of it answered.
TEST_F(HostilePage, AHelperThatStopsAnsweringIsEndedWithAnError) {
  WebViewOptions options;
  options.answerTimeoutSeconds = 1;
  ASSERT_TRUE(Start(options));
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  std::vector<int> processes = view_->Processes();
  // A stopped process still exists and its pipes stay open, so nothing but the missing answer can
  // give it away.
  ASSERT_EQ(kill(view_->pid(), SIGSTOP), 0);
  // The ten seconds leave room for the view's limit of one second to pass and for the failure to
  // be delivered.
  WebViewResult r = Evaluate("1", 10s);
  EXPECT_FALSE(r.Succeeded());
  ASSERT_TRUE(ErrorWith(WebViewError::StoppedAnswering, 5s));
  EXPECT_FALSE(view_->IsAlive());
  for (int p : processes) EXPECT_FALSE(KorvaneTest::ProcessAlive(p)) << p;
}

// A page busy for ever: its process is ended, the view says so and can show the next page.
TEST_F(HostilePage, APageThatHangsIsEndedAndTheViewGoesOn) {
  WebViewOptions options;
  options.answerTimeoutSeconds = 1.5;
  ASSERT_TRUE(Start(options));
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  // The endless loop starts from a timer, so this script can still return its 1 before the page
  // hangs.
  EXPECT_TRUE(Evaluate("setTimeout(() => { for (;;) {} }, 0); 1").Succeeded());
  auto hung = std::chrono::steady_clock::now();
  WebViewResult r = Evaluate("1", 10s);
  EXPECT_FALSE(r.Succeeded()) << "the hung page answers nothing";
  ASSERT_TRUE(ErrorWith(WebViewError::PageEnded, 10s));
  // The limit is 1.5 s, and six seconds leaves room for a slow machine while still showing that
  // the hang was noticed by the view.
  EXPECT_LT(std::chrono::steady_clock::now() - hung, 6s);
  // Unlike the stopped helper above, only the page's process was ended here; the helper lives on
  // and can load again.
  EXPECT_TRUE(view_->IsAlive());
  ASSERT_TRUE(LoadAndWait(site_.Url("/page")));
  EXPECT_EQ(finished_.back(), site_.Url("/page"));
  EXPECT_EQ(Evaluate("1 + 1").data, "2");
}

}  // namespace
