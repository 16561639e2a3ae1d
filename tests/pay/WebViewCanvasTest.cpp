// The web checkout panel against the scripted web view, confirming through the real senders
// to a loopback server that plays the payment centre and the backend.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "engine/Application.h"
#include "engine/Clipboard.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Resources.h"
#include "net/Base64.h"
#include "net/LoopbackServer.h"
#include "pay/FunctionDefine.h"
#include "pay/WebViewCanvas.h"
#include "pay/WebViewCanvasScene.h"
#include "platform/webview/FakeWebView.h"
#include "scenes/WebCheckoutCanvas.h"

namespace {

using KorvaneTest::Pump;
using NetWorkPayC::WebViewCanvas;
using NetWorkPayC::WebViewParams;
using Platform::FakeWebView;

// Contains "checkout" and "pay.example" but not "return?paid", so it never matches the default end
// fragment, while the script cases can pick it out by either piece.
const std::string kCheckout = "https://pay.example/checkout?token=T1";
// Contains "return?paid", the single end fragment Params() supplies by default, so reaching this
// address ends a default checkout.
const std::string kEnd = "https://shop.example/return?paid=1";

// One confirmation as the server saw it.
struct Confirmation {
  std::string path;
  // Filled from the request's parsed parameters, which for httplib cover both a query string and a
  // form body, so GET and POST confirmations are checked the same way.
  std::map<std::string, std::string> params;
};

// The payment centre's order query and the backend's web checkout commit. Answers can be
// held back until the test lets them go.
class PaymentServer {
 public:
  // Both routes share one handler, so the status, body and hold apply to whichever is called; the
  // recorded path tells a test which one the panel chose.
  PaymentServer() {
    server_.http().Get("/api/v1/client/orders/query",
                       [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    server_.http().Post("/api/charge/webview/commit",
                        [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
  }
  // Releasing first lets a handler still waiting in Answer return at once instead of sitting out
  // its ten seconds while the server stops.
  ~PaymentServer() {
    Release();
    server_.Stop();
  }
  bool Start() { return server_.Start(); }
  std::string root() const { return server_.root(); }

  // Status and body change under one lock, so no answer pairs a new status with an old body.
  // Answer reads them after its wait, so a Set made during a hold also decides the held reply.
  void Set(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  // Holds back only the reply. The request is still recorded at once, which lets a test wait for
  // seen() to grow and know that the panel is now awaiting its answer.
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }
  // The inner block gives up the mutex before the notification, so a woken handler does not
  // immediately block on it again.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  // Returns a copy taken under the lock, because a handler on a server thread may append while the
  // test is looking through the list.
  std::vector<Confirmation> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  // Runs on a server thread. It records the request first, then waits out any hold, and only then
  // reads the status and body.
  void Answer(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(mutex_);
    Confirmation c{req.path, {}};
    // A name sent more than once keeps its last value, since the map has one entry for each name.
    for (const auto& [k, v] : req.params) c.params[k] = v;
    seen_.push_back(c);
    // The wait gives up the mutex, so seen(), Set and Release can run meanwhile. After ten seconds
    // it answers anyway, so a test that fails before Release does not hang.
    released_.wait_for(lock, std::chrono::seconds(10), [this] { return !held_; });
    res.status = status_;
    res.set_content(body_, "application/json");
  }

  // Declared first and therefore destroyed last, after the mutex and condition variable its
  // handlers use. That is why the destructor stops it explicitly instead of leaving it to member
  // destruction.
  KorvaneTest::LoopbackServer server_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  int status_ = 200;
  std::string body_;
  std::vector<Confirmation> seen_;
};

// One way of confirming an order: the value for FunctionDefine's switch, the path the request must
// then arrive on, and an answer that counts as paid there.
struct ModeCase {
  const char* name;
  bool isPayCenter;
  const char* path;
  const char* paidAnswer;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of dumping the struct's bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// The outer status 1 marks a successful reply and the inner status 3 a paid order. The order_no
// must equal the one in Params(), or the answer is taken as another order's and pays nothing.
const ModeCase kPayCenter{"PayCenter", true, "/api/v1/client/orders/query",
                          R"({"info":"","status":1,"data":{"order_no":"N1","status":3}})"};
// Here success is code 0, and the order is matched by order_id instead of order_no; status 3 again
// means paid.
const ModeCase kBackend{"Backend", false, "/api/charge/webview/commit",
                        R"({"code":0,"data":{"order_id":"paypal_77","status":3}})"};

// Shared ground for the tests: a loopback server, a scripted view factory, a world with the
// senders and the panel, and lists recording each outcome. A test calls Build, then Open or Show,
// drives the view or the panel, and calls Settle before checking the lists.
class WebViewCanvasTest : public ::testing::Test {
 protected:
  // The developer flag, the closers, the resource root and the opener are process-wide, so they
  // are set afresh here rather than inherited from the test before. The resource root has to be in
  // place before Build loads the panel.
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    Engine::Resources::SetRoot(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources");  // the panel's layout
    WebViewCanvas::developerMode = false;
    WebViewCanvas::starterClosers.clear();
    WebViewCanvas::starterClosers["paypal"] = [this] { ++depositClosed; };
    WebViewCanvas::starterClosers["credit_card"] = [this] { ++cardFormClosed; };
    // Records the address and reports success, so no real browser starts and the panel believes
    // the page opened. The former opener is kept for TearDown.
    previousOpener = Engine::Application::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  // The closers and the opener capture this fixture, so they must be gone before it is destroyed;
  // a later call would otherwise reach a dead object.
  void TearDown() override {
    Engine::Resources::SetRoot({});
    Engine::Application::SetUrlOpener(previousOpener);
    WebViewCanvas::starterClosers.clear();
    WebViewCanvas::developerMode = false;
  }

  // Needs the server running, because its root goes into the settings. It also installs the mode's
  // paid answer, so a test wanting another reply must call Set after Build, not before.
  void Build(const ModeCase& mode) {
    server.Set(200, mode.paidAnswer);
    {
      // The scope covers only the senders and closes before the panel is built and the first
      // frames run.
      Engine::World::BuildScope scope(world);
      KorvaneTest::PaymentSettings settings;
      settings.root = server.root();
      settings.isPayCenter = mode.isPayCenter;
      KorvaneTest::MakePaymentSenders(world, settings);
    }
    panel = &Korvane::App::BuildWebViewCanvas(world);
    world.Frames(2);  // the senders have started: their roots are set
    auto fd = NetWorkPayC::FunctionDefine::Instance;
    // Only the pack's id is kept, so a test can tell whose purchase was settled as well as how
    // many callbacks came.
    subs.push_back(fd->chargeSuccessCallBackParams1.Subscribe([this](const auto& c) { paid.push_back(c.id); }));
    subs.push_back(fd->chargeFailCallBackParams1.Subscribe([this](const auto& c) { failed.push_back(c.id); }));
  }

  // Carries both order_no and order_id, so the same parameters serve either mode. Passing an empty
  // list gives a checkout that no address can end.
  static WebViewParams Params(std::vector<std::string> ends = {"return?paid"}) {
    WebViewParams p;
    p.deposite_type = "paypal";
    p.charge_id = 3;
    p.order_id = "paypal_77";
    p.order_no = "N1";
    p.url = kCheckout;
    p.sub_string = std::move(ends);
    return p;
  }
  // The id equals charge_id in Params(), and it is the 3 that the tests expect to find in paid or
  // failed.
  static NetWork::ChargeMallResponse::Commodity Pack() {
    NetWork::ChargeMallResponse::Commodity c;
    c.id = 3;
    c.amount = 4.99;
    c.posision = 5000;
    return c;
  }

  // Fits only the first checkout of a test, as it expects exactly one view made so far. The
  // reference stays valid after the panel lets go, because the factory's list still holds the
  // view.
  FakeWebView& Open(const WebViewParams& params = Params()) {
    panel->Show(Pack(), params);
    EXPECT_EQ(factory.created.size(), 1u);
    return *factory.Last();
  }
  // Steps frames until the callbacks of a confirmation have come (or time runs out).
  bool Settle() {
    // Looks at the totals for the whole test, so once one outcome is recorded a second Settle is
    // met by it and proves nothing about a later order.
    return Pump(
        world, [&] { return paid.size() + failed.size() > 0; }, 1200);
  }
  // A use count of 1 means the factory's own list holds the last reference. Only the newest view
  // is looked at, and with no view made the result is false, so the check cannot pass by accident.
  bool ViewForgotten() const { return !factory.created.empty() && factory.created.back().use_count() == 1; }

  // Declared before the world, so the world and its components are destroyed while the server and
  // the view factory still exist.
  PaymentServer server;
  Platform::FakeWebViewFactory factory;
  Engine::TestWorld world;
  WebViewCanvas* panel = nullptr;
  std::vector<Engine::Subscription> subs;
  std::vector<int> paid, failed;
  std::vector<std::string> opened;
  int depositClosed = 0, cardFormClosed = 0;
  Engine::Application::UrlOpener previousOpener;
};

// A fixture of its own, because GetParam works only under TEST_P while the base class also serves
// the plain TEST_F tests.
class WebViewCanvasModes : public WebViewCanvasTest, public ::testing::WithParamInterface<ModeCase> {};

// Follows a paid checkout from loading to clean-up in each mode, and checks that repeated polls
// and a late close add no second request.
TEST_P(WebViewCanvasModes, AnEndAddressSeenTwiceConfirmsOnceAndClosingAfterSendsNothing) {
  const ModeCase& mode = GetParam();
  Build(mode);
  FakeWebView& view = Open();
  EXPECT_TRUE(view.HasCall("load " + kCheckout));
  EXPECT_TRUE(panel->IsShown());
  EXPECT_TRUE(view.spinner);
  EXPECT_EQ(view.background[3], 1.0f);

  view.PageStarted(kCheckout);
  view.PageFinished(kCheckout);
  // The page has started and finished, and there was ample time to poll, yet its address holds no
  // end fragment, so nothing may have been sent.
  world.Step(2.5f);
  EXPECT_TRUE(server.seen().empty()) << "the checkout page is no end";

  // Only the address changes and no page event is raised, so the panel has to notice the end by
  // polling the view.
  view.url = kEnd;  // the player paid; the page went on to the shop's return address
  world.Step(1.2f);
  world.Step(2.5f);  // polled again and again while the answer is on its way
  ASSERT_TRUE(Settle());
  panel->OnClose(true);  // closing by hand after the end
  // Gives a wrongly sent second request time to arrive before the server's list is read.
  world.Step(1.0f);

  std::vector<Confirmation> seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, mode.path);
  // The payment centre is asked by order_no with pay_status 1, the value for an end address
  // reached; closing by hand sends 0. The backend gets the order_id and the end address instead.
  if (mode.isPayCenter) {
    EXPECT_EQ(seen[0].params["order_no"], "N1");
    EXPECT_EQ(seen[0].params["pay_status"], "1");
    EXPECT_EQ(depositClosed, 1) << "the deposit panel that started it closes";
  } else {
    EXPECT_EQ(seen[0].params["order_id"], "paypal_77");
    EXPECT_EQ(seen[0].params["end_url"], kEnd);
    // The parameter must be absent, not merely empty. It is tested with count because indexing the
    // map would create the entry.
    EXPECT_EQ(seen[0].params.count("url_params"), 0u);
  }
  EXPECT_EQ(paid, std::vector<int>{3});
  EXPECT_TRUE(failed.empty());
  // Takes the status from the answer. Elsewhere in these tests it is 0 while the checkout is open
  // and 1 while the answer is awaited.
  EXPECT_EQ(panel->buyStatus, 3);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_TRUE(view.HasCall("hide"));
  EXPECT_TRUE(view.HasCall("stop"));
  EXPECT_EQ(panel->webView, nullptr);
  EXPECT_TRUE(ViewForgotten()) << "nothing keeps the web view (and its process) alive";
}

// GoogleTest builds the test's name from this string, so each case name must be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(BothModes, WebViewCanvasModes, ::testing::Values(kPayCenter, kBackend),
                         [](const auto& info) { return std::string(info.param.name); });

// One server reply and whether it must count as paid. The mode decides both the request sent and
// the form in which the reply is read.
struct AnswerCase {
  const char* name;
  ModeCase mode;
  int httpStatus;
  const char* body;
  bool paid;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class WebViewCanvasAnswers : public WebViewCanvasTest, public ::testing::WithParamInterface<AnswerCase> {};

// Exactly one of the two lists gets exactly one entry, and the panel closes and drops its view
// whichever it is.
TEST_P(WebViewCanvasAnswers, TheAnswerDecidesBetweenTheTwoCallbackLists) {
  const AnswerCase& c = GetParam();
  Build(c.mode);
  server.Set(c.httpStatus, c.body);
  FakeWebView& view = Open();
  view.url = kEnd;
  ASSERT_TRUE(Settle());
  EXPECT_EQ(paid.size(), c.paid ? 1u : 0u);
  EXPECT_EQ(failed.size(), c.paid ? 0u : 1u);
  // The starter's closer runs only for a paid order in payment centre mode; a paid backend commit
  // leaves the count at 0.
  EXPECT_EQ(depositClosed, c.paid && c.mode.isPayCenter ? 1 : 0);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_TRUE(ViewForgotten());
}

// Paid takes a successful envelope, this order's own number and status 3 together. N9 with status
// 3 fails on the number, and paypal_77 with status 2 fails on the status; a 500 or a refused
// commit counts as failed too.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebViewCanvasAnswers,
    ::testing::Values(AnswerCase{"PaidOrder", kPayCenter, 200, R"({"status":1,"data":{"order_no":"N1","status":3}})", true},
                      AnswerCase{"StillPaying", kPayCenter, 200, R"({"status":1,"data":{"order_no":"N1","status":1}})",
                                 false},
                      AnswerCase{"Cancelled", kPayCenter, 200, R"({"status":1,"data":{"order_no":"N1","status":9}})",
                                 false},
                      AnswerCase{"FailedEnvelope", kPayCenter, 200,
                                 R"({"status":0,"error":{"error_code":7,"error_msg":"no"}})", false},
                      AnswerCase{"ServerError", kPayCenter, 500, "oops", false},
                      // Another order's answer (left over on a connection) pays nothing here.
                      AnswerCase{"AnotherOrdersAnswer", kPayCenter, 200,
                                 R"({"status":1,"data":{"order_no":"N9","status":3}})", false},
                      AnswerCase{"CommittedPaid", kBackend, 200, R"({"code":0,"data":{"order_id":"paypal_77","status":3}})",
                                 true},
                      AnswerCase{"CommittedUnpaid", kBackend, 200,
                                 R"({"code":0,"data":{"order_id":"paypal_77","status":2}})", false},
                      AnswerCase{"AnotherOrdersCommit", kBackend, 200,
                                 R"({"code":0,"data":{"order_id":"paypal_78","status":3}})", false},
                      AnswerCase{"CommitRefused", kBackend, 200, R"({"code":1003,"error":"order unknown"})", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One set of scripts and what the view must have received. The code lists are replies the fake
// view gives in turn: "0" is success and "1" failure, and an empty list leaves adding and running
// to succeed.
struct ScriptCase {
  const char* name;
  std::vector<NetWork::JavaScript> scripts;  // plain text; the test sends them in Base64
  std::vector<std::string> addCodes, evalCodes;
  std::vector<std::string> added, evaluated;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class WebViewCanvasScripts : public WebViewCanvasTest, public ::testing::WithParamInterface<ScriptCase> {};

// The scripts go in encoded and must come out as plain text in the view, which shows that the
// panel decodes them before adding.
TEST_P(WebViewCanvasScripts, TheFirstMatchingScriptIsAddedAndItsEntryRunALittleLater) {
  const ScriptCase& c = GetParam();
  Build(kPayCenter);
  WebViewParams p = Params();
  for (const auto& js : c.scripts) p.javascripts.push_back({js.sub_string, NetWork::Base64::Encode(js.script)});
  FakeWebView& view = Open(p);
  // The replies must be queued before PageFinished, the event after which the panel adds its
  // script and runs the entry.
  view.addResultCodes.assign(c.addCodes.begin(), c.addCodes.end());
  view.evalResultCodes.assign(c.evalCodes.begin(), c.evalCodes.end());
  view.PageFinished(kCheckout);
  world.Frames(6);
  EXPECT_EQ(view.addedScripts, c.added);
  EXPECT_EQ(view.evaluatedScripts, c.evaluated);
}

// With the checkout address, "nomatch" is passed over, "pay.example" is taken, and "checkout" is
// not tried though it matches too. If the delayed setTimeout call is refused, all() is run
// directly; if adding is refused, nothing runs. An empty fragment matches no page, although every
// string contains it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebViewCanvasScripts,
    ::testing::Values(ScriptCase{"NoneMatches", {{"card.example", "function all(){}"}}, {}, {}, {}, {}},
                      ScriptCase{
                          "OnlyTheFirstOfTwo",
                          {{"nomatch", "a()"}, {"pay.example", "function all(){1}"}, {"checkout", "function all(){2}"}},
                          {},
                          {},
                          {"function all(){1}"},
                          {"setTimeout(all,1000);"}},
                      ScriptCase{"DelayedRunFailsSoItRunsAtOnce",
                                 {{"checkout", "function all(){}"}},
                                 {"0"},
                                 {"1"},
                                 {"function all(){}"},
                                 {"setTimeout(all,1000);", "all();"}},
                      ScriptCase{"AddingFailsSoNothingRuns", {{"checkout", "broken("}}, {"1"}, {}, {"broken("}, {}},
                      ScriptCase{"AnEmptyFragmentSelectsNoPage", {{"", "function all(){}"}}, {}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both entries match the page, so an undecodable script must not use up the place of the first
// match: the second one is added instead, and the log says why.
TEST_F(WebViewCanvasTest, AScriptThatIsNotBase64IsLeftOut) {
  Build(kPayCenter);
  WebViewParams p = Params();
  p.javascripts = {{"checkout", "not base64!"}, {"checkout", NetWork::Base64::Encode("function all(){}")}};
  Engine::LogCapture log;
  FakeWebView& view = Open(p);
  view.PageFinished(kCheckout);
  world.Frames(4);
  EXPECT_EQ(view.addedScripts, std::vector<std::string>{"function all(){}"});
  EXPECT_TRUE(log.Contains("not Base64"));
}

// The function is handed both the panel and the view, since one way of closing starts at the
// panel's button and the others at the view.
struct CloseCase {
  const char* name;
  std::function<void(WebViewCanvas&, FakeWebView&)> close;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class WebViewCanvasCloses : public WebViewCanvasTest, public ::testing::WithParamInterface<CloseCase> {};

// Without end fragments the address never ends the checkout; closing does, and asks the
// server with pay status 0.
TEST_P(WebViewCanvasCloses, WithoutEndFragmentsOnlyClosingEndsTheCheckout) {
  Build(kPayCenter);
  server.Set(200, R"({"status":1,"data":{"status":1}})");
  // The empty list replaces the default fragment, so even kEnd, which would normally finish the
  // checkout, is just another page.
  FakeWebView& view = Open(Params({}));
  view.PageFinished(kEnd);
  world.Step(4.0f);
  EXPECT_TRUE(server.seen().empty());
  // Still 0 after four seconds on that page: the checkout is open and no confirmation is under
  // way.
  EXPECT_EQ(panel->buyStatus, 0);

  GetParam().close(*panel, view);
  ASSERT_TRUE(Settle());
  std::vector<Confirmation> seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].params["pay_status"], "0");
  EXPECT_EQ(failed, std::vector<int>{3});
  EXPECT_FALSE(panel->IsShown());
  EXPECT_TRUE(ViewForgotten());
}

// A view that dies on its own must end the checkout just as a deliberate close does, otherwise the
// order would never be asked after.
INSTANTIATE_TEST_SUITE_P(
    Ways, WebViewCanvasCloses,
    ::testing::Values(CloseCase{"CloseButton", [](WebViewCanvas& p, FakeWebView&) { p.closeButton->onClick.Invoke(); }},
                      CloseCase{"WindowClosed", [](WebViewCanvas&, FakeWebView& v) { v.PlayerCloses(); }},
                      CloseCase{"ViewDied", [](WebViewCanvas&, FakeWebView& v) { v.Dies(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The address is no end, so the one confirmation can only come from closing. The view's question
// whether it may close must be answered yes, and the repeated close must not send again.
TEST_F(WebViewCanvasTest, TheWindowsCloseIsAllowedAndConfirmsOnce) {
  Build(kPayCenter);
  FakeWebView& view = Open();
  view.url = kCheckout;
  view.PlayerCloses();
  view.PlayerCloses();  // a second close while the first is being handled
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(view.lastShouldCloseAnswer);
  EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(WebViewCanvasTest, WithoutAWebViewThePageOpensInTheBrowserAndTheOrderIsQueriedOnReturn) {
  // Makes the factory refuse to create a view, which sends Show down its browser path.
  factory.refusal = "no display to show a web view on";
  Build(kPayCenter);
  Engine::LogCapture log;
  panel->Show(Pack(), Params());
  EXPECT_EQ(opened, std::vector<std::string>{kCheckout});
  EXPECT_TRUE(panel->isBrowserMode);
  EXPECT_TRUE(log.Contains("no display to show a web view on"));
  EXPECT_NE(panel->noticeText->text.find("browser"), std::string::npos) << "the player is told where to pay";

  // The query needs focus to be lost and then regained. A gain alone is ignored, and so is the
  // time spent away.
  world.SendApplicationFocus(true);  // focus coming back without having left is no return
  world.Step(1.0f);
  EXPECT_TRUE(server.seen().empty());

  world.SendApplicationFocus(false);
  world.Step(3.0f);
  EXPECT_TRUE(server.seen().empty());
  world.SendApplicationFocus(true);
  ASSERT_TRUE(Settle());
  // A second leave and return after the order is settled must not query again, hence the single
  // confirmation below.
  world.SendApplicationFocus(false);
  world.SendApplicationFocus(true);
  world.Step(1.0f);
  std::vector<Confirmation> seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].params["order_no"], "N1");
  EXPECT_EQ(paid, std::vector<int>{3});
}

// No web view and no browser: the panel says the page could not open, not to pay in a browser
// that never opened; closing it asks after the order as ever.
TEST_F(WebViewCanvasTest, WithNeitherAWebViewNorABrowserThePanelSaysSo) {
  factory.refusal = "no display to show a web view on";
  // Replaces the recording opener from SetUp. TearDown still restores the right one, because the
  // opener saved in SetUp is not touched here.
  Engine::Application::SetUrlOpener([](const std::string&) { return false; });
  Build(kPayCenter);
  Engine::LogCapture log;
  panel->Show(Pack(), Params());
  EXPECT_FALSE(panel->isBrowserMode);
  EXPECT_EQ(panel->noticeText->text, WebViewCanvas::NoPageNotice);
  EXPECT_EQ(panel->noticeText->text.find("in your browser"), std::string::npos);
  EXPECT_TRUE(log.Contains("ShowNotification = <color=#00FFDFFF>Failed</color>"));
  // Although no page ever opened, closing goes through the same confirmation, so an order that
  // exists is still asked after once.
  panel->OnClose(true);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(WebViewCanvasTest, DeveloperModeShowsTheEditorAndCommitsByHand) {
  // Set before Build, so the panel is built and shown as the developer's view from the start.
  WebViewCanvas::developerMode = true;
  Build(kBackend);
  WebViewParams p = Params();
  p.javascripts = {{"checkout", NetWork::Base64::Encode("function all(){ pay(); }")}};
  panel->Show(Pack(), p);
  EXPECT_TRUE(factory.created.empty()) << "no web view in the developer's view";
  EXPECT_EQ(opened, std::vector<std::string>{kCheckout});
  EXPECT_TRUE(panel->editor->activeSelf());
  EXPECT_FALSE(panel->mobilePlatform->activeSelf());
  EXPECT_EQ(panel->orderIdInput->text(), "paypal_77");
  EXPECT_NE(panel->jsInput->text().find("function all(){ pay(); }"), std::string::npos);

  // The clipboard must hold exactly the decoded script, while the text field may show more around
  // it, which is why that one is only searched.
  panel->copyButton->onClick.Invoke();
  EXPECT_EQ(Engine::Clipboard::GetText(), "function all(){ pay(); }");

  // The hand-typed values stand in for what polling would find. Unlike a polled end, this commit
  // also carries url_params.
  panel->endUrlInput->SetText(kEnd);
  panel->urlParamsInput->SetText("paid=1&token=T1");
  panel->commitButton->onClick.Invoke();
  ASSERT_TRUE(Settle());
  std::vector<Confirmation> seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].params["end_url"], kEnd);
  EXPECT_EQ(seen[0].params["url_params"], "paid=1&token=T1");
  EXPECT_EQ(paid, std::vector<int>{3});
  EXPECT_FALSE(panel->IsShown());
}

// The game loop sleeps while nothing is due; an open web view keeps something due.
TEST_F(WebViewCanvasTest, WhileAPageIsShownTheLoopKeepsComingRound) {
  Build(kPayCenter);
  world.Frames(2);
  // Checked first with no page open: nothing is due within 0.2 s, so the 0.05 s limit below can
  // only come from the open page.
  EXPECT_GT(world.SecondsUntilNextDue(), 0.2);
  Open();
  world.Frames(2);
  EXPECT_LE(world.SecondsUntilNextDue(), 0.05);
  panel->OnClose(true);
  world.Step(0.2f);
  EXPECT_GT(world.SecondsUntilNextDue(), 0.2);
  ASSERT_TRUE(Settle());
}

TEST_F(WebViewCanvasTest, APlayersHeaderHasABackArrowATitleAndClose) {
  // Starts in the player's view, where the address bar, the go and back buttons and the
  // description are hidden. SetDevp must later swap the two sets in the built panel.
  Build(kPayCenter);
  EXPECT_FALSE(panel->urlInput->gameObject().activeSelf());
  EXPECT_FALSE(panel->goButton->gameObject().activeSelf());
  EXPECT_FALSE(panel->backButton->gameObject().activeSelf());
  EXPECT_FALSE(panel->descScrollView->activeSelf());
  EXPECT_TRUE(panel->closeButton->gameObject().activeSelf());
  ASSERT_TRUE(panel->backArrowButton && panel->titleText);
  EXPECT_TRUE(panel->backArrowButton->gameObject().activeSelf());
  EXPECT_TRUE(panel->titleText->gameObject().activeSelf());
  // Each deposit type has its own title, and an unknown one such as "other" falls back to
  // "Checkout".
  for (auto [type, title] : {std::pair{"paypal", "Pay with PayPal"},
                             {"cash_app", "Pay with Cash App"},
                             {"credit_card", "Verify your card"},
                             {"other", "Checkout"}}) {
    WebViewParams p = Params();
    p.deposite_type = type;
    panel->Show(Pack(), p);
    EXPECT_EQ(panel->titleText->text, title);
    // Drops the view directly rather than through OnClose, so the next round starts without one
    // and no close is asked for in between.
    panel->webView.reset();
  }
  panel->SetDevp();
  EXPECT_TRUE(panel->urlInput->gameObject().activeSelf());
  EXPECT_TRUE(panel->descScrollView->activeSelf());
  EXPECT_FALSE(panel->backArrowButton->gameObject().activeSelf()) << "the developer's toolbar takes its place";
  EXPECT_FALSE(panel->titleText->gameObject().activeSelf());
}

// The back arrow steps back through the checkout's pages, and out of it from the first one.
TEST_F(WebViewCanvasTest, TheBackArrowGoesAPageBackOrLeavesTheCheckout) {
  // With history the arrow only tells the view to go back and the panel stays. Without it the
  // arrow acts as a close, so the server is asked with pay status 0.
  Build(kPayCenter);
  server.Set(200, R"({"status":1,"data":{"status":1}})");
  FakeWebView& view = Open();
  view.canGoBack = true;
  panel->backArrowButton->onClick.Invoke();
  EXPECT_TRUE(view.HasCall("back"));
  EXPECT_TRUE(panel->IsShown());
  view.canGoBack = false;
  panel->backArrowButton->onClick.Invoke();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(panel->IsShown());
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].params["pay_status"], "0");
}

// A paid order whose answer comes after the player started another checkout is still
// credited, and the new checkout is left alone.
TEST_F(WebViewCanvasTest, ALateAnswerSettlesItsOwnOrderAndLeavesTheNextCheckoutAlone) {
  Build(kPayCenter);
  // Holding the reply leaves a gap between the request and its answer in which the second checkout
  // can start.
  server.Hold();
  FakeWebView& first = Open();
  first.url = kEnd;
  // The request is recorded before the hold begins, so this returns while the answer is still
  // outstanding.
  ASSERT_TRUE(Pump(world, [&] { return server.seen().size() == 1; }));
  EXPECT_EQ(panel->buyStatus, 1);
  EXPECT_TRUE(ViewForgotten()) << "the view goes while the answer is awaited";

  WebViewParams second = Params();
  second.order_no = "N2";
  NetWork::ChargeMallResponse::Commodity other = Pack();
  other.id = 5;
  // Show is called directly because Open expects a single view. The new checkout has pack 5 and
  // order N2, so the 3 in paid can only be the first order's.
  panel->Show(other, second);
  server.Release();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(paid, std::vector<int>{3}) << "the first order's pack";
  EXPECT_EQ(depositClosed, 0) << "the panel now shows another purchase";
  // Back to 0 for the new checkout; the late status 3 must not be written over it.
  EXPECT_EQ(panel->buyStatus, 0);
  EXPECT_TRUE(panel->IsShown());
  ASSERT_EQ(factory.created.size(), 2u);
  EXPECT_EQ(panel->webView, factory.created[1]);
  EXPECT_TRUE(factory.created[1]->HasCall("load " + kCheckout));
}

// The page area keeps the panel's own loading state (a spinner and a line) until the page has
// painted: no blank rectangle between the two.
TEST_F(WebViewCanvasTest, ThePageAreaShowsItsLoadingStateUntilThePageHasPainted) {
  // Loading ends only on PagePainted, not on PageFinished. After that first paint even an error
  // that ends a load must neither hide the view nor bring a notice back.
  Build(kPayCenter);
  FakeWebView& view = Open();
  EXPECT_TRUE(panel->IsLoading());
  EXPECT_EQ(panel->noticeText->text, WebViewCanvas::OpeningLine);
  view.PageStarted(kCheckout);
  view.PageFinished(kCheckout);
  world.Frames(3);
  EXPECT_TRUE(panel->IsLoading()) << "finished is not yet painted";
  view.PagePainted(kCheckout);
  world.Frames(2);
  EXPECT_FALSE(panel->IsLoading());
  EXPECT_EQ(panel->noticeText->text, "");
  // A later page's failure leaves the page shown.
  view.PageError(Platform::WebViewError::LoadTimedOut, "the page did not load in 30 s");
  world.Frames(2);
  EXPECT_FALSE(view.HasCall("hide"));
  EXPECT_EQ(panel->noticeText->text, "");
  EXPECT_TRUE(server.seen().empty());
  panel->OnClose(true);
  ASSERT_TRUE(Settle());
}

// endsLoad is handed to the view along with the error code and decides which half of the test
// applies.
struct FailureCase {
  const char* name;
  int code;
  bool endsLoad;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class WebViewCanvasFailures : public WebViewCanvasTest, public ::testing::WithParamInterface<FailureCase> {};

// A first page that cannot be shown ends the spinner with a line saying so; the checkout stays
// open until the player closes it, which confirms the order once, as always. An error that does
// not end the load (a refused link) changes nothing.
TEST_P(WebViewCanvasFailures, AFirstPageThatCannotBeShownSaysSoInsteadOfSpinning) {
  const FailureCase& c = GetParam();
  Build(kPayCenter);
  server.Set(200, R"({"status":1,"data":{"status":1}})");
  Engine::LogCapture log;
  FakeWebView& view = Open();
  view.PageError(c.code, "why", c.endsLoad);
  world.Step(2.0f);
  EXPECT_TRUE(log.Contains("page error " + std::to_string(c.code)));
  EXPECT_TRUE(panel->IsShown());
  EXPECT_TRUE(server.seen().empty()) << "an error is no end of the checkout";
  // An error that does not end the load leaves the panel loading. The checkout is still open here,
  // with no confirmation to wait for, so the test stops.
  if (!c.endsLoad) {
    EXPECT_TRUE(panel->IsLoading());
    EXPECT_FALSE(view.HasCall("hide"));
    return;
  }
  EXPECT_FALSE(panel->IsLoading());
  EXPECT_EQ(panel->noticeText->text, WebViewCanvas::FailedLine);
  EXPECT_TRUE(view.HasCall("hide")) << "a window of its own would hide the line";
  panel->closeButton->onClick.Invoke();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].params["pay_status"], "0");
}

// The codes differ, but each one that ends the load must lead to the same line and the same hidden
// view; only the refused link leaves the page loading.
INSTANTIATE_TEST_SUITE_P(Errors, WebViewCanvasFailures,
                         ::testing::Values(FailureCase{"NoConnection", 2, true},
                                           FailureCase{"TimedOut", Platform::WebViewError::LoadTimedOut, true},
                                           FailureCase{"PageCrashed", Platform::WebViewError::PageEnded, true},
                                           FailureCase{"DownloadInstead", Platform::WebViewError::DownloadRefused,
                                                       true},
                                           FailureCase{"RefusedLink", Platform::WebViewError::RefusedAddress, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window took another shape: the page area moved, and the view is told where it now is.
TEST_F(WebViewCanvasTest, TheViewFollowsThePageAreaWhenTheWindowChangesShape) {
  Build(kPayCenter);
  FakeWebView& view = Open();
  world.Frames(2);
  ASSERT_EQ(factory.options.size(), 1u);
  Platform::WebViewRect first = factory.options[0].frame;
  EXPECT_GT(first.width, 0);
  // The first position travels in the creation options, so no separate frame call may follow while
  // the window keeps its shape.
  EXPECT_EQ(std::count_if(view.calls.begin(), view.calls.end(), [](auto& c) { return c.rfind("frame", 0) == 0; }), 0)
      << "it was made where it belongs";
  world.screenWidth = 720;
  world.screenHeight = 1280;
  world.Frames(3);
  auto frames = std::count_if(view.calls.begin(), view.calls.end(), [](auto& c) { return c.rfind("frame", 0) == 0; });
  // Three frames pass but one call is expected: the view is told when the area moves, not on every
  // frame.
  EXPECT_EQ(frames, 1);
  // The last call must carry a rectangle other than the first, so repeating the old position does
  // not pass.
  EXPECT_NE(view.calls.back(), "frame " + std::to_string(first.x) + " " + std::to_string(first.y) + " " +
                                   std::to_string(first.width) + " " + std::to_string(first.height));
  panel->OnClose(true);
  ASSERT_TRUE(Settle());
}

// The player closed the checkout and the deposit panel went on to show another pack: a late
// "paid" for the first order credits it and leaves the panel alone.
TEST_F(WebViewCanvasTest, ALatePaidAnswerLeavesAPanelShowingAnotherPurchaseOpen) {
  Build(kPayCenter);
  server.Hold();
  FakeWebView& view = Open();
  // Not an end address, so it is the close that sends the confirmation and not a poll.
  view.url = kCheckout;
  panel->OnClose(true);
  ASSERT_TRUE(Pump(world, [&] { return server.seen().size() == 1; }));
  // Raised after the request went out and before its answer, this marks the deposit panel as shown
  // anew, so its closer must not run although the order is paid.
  ++WebViewCanvas::starterShows["paypal"];  // the deposit panel shown again, for another pack
  server.Release();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(paid, std::vector<int>{3});
  EXPECT_EQ(depositClosed, 0);
}

// The channel is the part of order_id before the last underscore, so cash_app_2024_9 gives
// cash_app_2024. With nothing before it, or no underscore, the result is empty. A channel already
// set wins over the order id.
TEST(WebViewParams, ChannelNameCurrencyAndEndAddresses) {
  struct Case {
    const char* order_id;
    const char* channel;
    const char* expected;
  } cases[] = {
      {"paypal_77", "", "paypal"},
      {"cash_app_2024_9", "", "cash_app_2024"},
      {"_77", "", ""},
      {"nounderscore", "", ""},
      {"paypal_77", "card", "card"},
  };
  for (const Case& c : cases) {
    WebViewParams p;
    p.order_id = c.order_id;
    p.channel = c.channel;
    EXPECT_EQ(p.ChannelName(), c.expected) << c.order_id;
    // ChannelName stores its result in the field, so it must be called before this check.
    EXPECT_EQ(p.channel, c.expected) << "cached";
  }
  WebViewParams p;
  EXPECT_EQ(p.Currency(), "USD");
  p.currency = "EUR";
  EXPECT_EQ(p.Currency(), "EUR");
  // The empty fragment must be skipped: every address contains the empty string, so the checkout
  // page itself would otherwise count as an end. Only "/return" may decide here.
  p.sub_string = {"", "/return"};
  EXPECT_FALSE(p.IsEndUrl("https://pay.example/checkout"));
  EXPECT_TRUE(p.IsEndUrl("https://shop.example/return?x=1"));
  EXPECT_FALSE(p.IsEndUrl(""));
}

}  // namespace
