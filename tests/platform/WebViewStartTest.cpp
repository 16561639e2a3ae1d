// The web view starts without making its caller wait: Begin returns while the helper comes up,
// what is asked of the view meanwhile is done once it is ready, in order, and a helper that
// never comes up reads as a page that could not load, not as a player closing it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "net/LoopbackServer.h"
#include "platform/WebViewTestSupport.h"
#include "platform/webview/HelperWebView.h"

namespace {

using namespace std::chrono_literals;
using Platform::HelperWebView;
using Platform::WebViewError;

// A helper that never says it is ready (it only sleeps), as a hung or very slow one would.
std::string SilentHelper() {
  auto path = std::filesystem::temp_directory_path() / ("korvane-silent-helper-" + std::to_string(getpid()));
  std::ofstream(path) << "#!/bin/sh\nexec sleep 30\n";
  chmod(path.c_str(), 0755);
  return path.string();
}

// Begin only checks that a display is named; the silent helper never opens it.
class SomeDisplay {
 public:
  SomeDisplay() {
    if (const char* d = std::getenv("DISPLAY")) previous_ = d;
    else setenv("DISPLAY", ":0", 1);
  }
  ~SomeDisplay() {
    if (previous_.empty()) unsetenv("DISPLAY");
  }

 private:
  std::string previous_;
};

struct Heard {
  std::vector<int> errors, loadFailures;
  int closes = 0;
  std::vector<Engine::Subscription> subs;
  void Listen(HelperWebView& view) {
    subs.push_back(view.OnPageErrorReceived.Subscribe([this](int code, const std::string&) { errors.push_back(code); }));
    subs.push_back(view.OnPageLoadFailed.Subscribe([this](int code, const std::string&) { loadFailures.push_back(code); }));
    view.OnShouldClose = [this] {
      ++closes;
      return true;
    };
  }
};

TEST(WebViewStart, AHelperThatNeverComesUpReadsAsAPageThatCouldNotLoad) {
  SomeDisplay display;
  std::string helper = SilentHelper();
  std::string whyNot;
  auto start = std::chrono::steady_clock::now();
  auto view = HelperWebView::Begin(helper, {}, whyNot, 300ms);
  ASSERT_TRUE(view) << whyNot;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms) << "Begin does not wait for the helper";
  EXPECT_TRUE(view->starting());
  EXPECT_TRUE(view->IsAlive()) << "the owner keeps a view that is coming up";
  int pid = view->pid();
  Heard heard;
  heard.Listen(*view);
  bool answered = false;
  view->Load("http://127.0.0.1:9/never");
  view->EvaluateJavaScript("1", [&](const Platform::WebViewResult& r) {
    answered = true;
    EXPECT_FALSE(r.Succeeded());
  });
  ASSERT_TRUE(KorvaneTest::PollUntil(*view, [&] { return !view->IsAlive(); }, 5s));
  view->Poll();  // the questions left open are answered from the next poll
  EXPECT_EQ(heard.loadFailures, std::vector<int>{WebViewError::DidNotStart});
  EXPECT_EQ(heard.errors, std::vector<int>{WebViewError::DidNotStart});
  EXPECT_EQ(heard.closes, 0) << "nobody asked to close it";
  EXPECT_TRUE(answered);
  EXPECT_FALSE(KorvaneTest::ProcessAlive(pid)) << "the helper that did not come up is ended";
  std::filesystem::remove(helper);
}

TEST(WebViewStart, StartStillWaitsAndSaysWhyAHelperDidNotComeUp) {
  SomeDisplay display;
  std::string helper = SilentHelper();
  std::string whyNot;
  EXPECT_EQ(HelperWebView::Start(helper, {}, whyNot, 200ms), nullptr);
  EXPECT_NE(whyNot.find("did not come up in time"), std::string::npos) << whyNot;
  std::filesystem::remove(helper);
}

TEST(WebViewStart, WhatIsAskedWhileTheHelperComesUpIsDoneOnceItIsReadyInOrder) {
  KORVANE_REQUIRE_WEBVIEW_HELPER();
  KorvaneTest::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  KorvaneTest::LoopbackServer site;
  site.http().Get("/a", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>a</body></html>", "text/html");
  });
  site.http().Get("/b", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body><p id=\"x\">b</p></body></html>", "text/html");
  });
  ASSERT_TRUE(site.Start());

  std::string whyNot;
  auto view = HelperWebView::Begin(HelperWebView::DefaultHelperPath(), {}, whyNot);
  ASSERT_TRUE(view) << whyNot;
  ASSERT_TRUE(view->starting()) << "the helper cannot be up before Begin returns";
  std::vector<std::string> finished;
  auto sub = view->OnPageFinished.Subscribe([&](int, const std::string& url) { finished.push_back(url); });
  std::string text;
  view->Load(site.root() + "/a");
  view->Load(site.root() + "/b");
  ASSERT_TRUE(KorvaneTest::PollUntil(*view, [&] {
    return !finished.empty() && finished.back().find("/b") != std::string::npos;
  })) << "the page asked for last is the one shown";
  EXPECT_FALSE(view->starting());
  view->EvaluateJavaScript("document.getElementById('x').textContent",
                           [&](const Platform::WebViewResult& r) { text = r.data; });
  ASSERT_TRUE(KorvaneTest::PollUntil(*view, [&] { return !text.empty(); }));
  EXPECT_EQ(text, "b");
  site.Stop();
}

}  // namespace
