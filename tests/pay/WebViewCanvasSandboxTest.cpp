// The web checkout end to end on real parts: the payment sandbox's hosted PayPal-like page in
// our WebKitGTK helper on a private X server, Pay or Cancel clicked in the page, the order
// confirmed through the game's own senders, and the coins credited by the game manager.

#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "game/managers/GameFixture.h"
#include "net/ChargeCreateRequest.h"
#include "net/ChargeCreateResponse.h"
#include "net/HelperFuncs.h"
#include "net/HttpManager.h"
#include "net/LoopbackServer.h"
#include "pay/FunctionDefine.h"
#include "pay/LaunchCreditCardRequest.h"
#include "pay/LaunchCreditCardResponse.h"
#include "pay/LaunchPaypalRequest.h"
#include "pay/LaunchPaypalResponse.h"
#include "pay/PayCenterManager.h"
#include "pay/WebViewCanvas.h"
#include "pay/WebViewCanvasScene.h"
#include "platform/WebViewTestSupport.h"
#include "platform/webview/HelperWebView.h"
#include "sandbox/SandboxFixture.h"
#include "scenes/WebCheckoutCanvas.h"

namespace {

using KorvaneTest::Pump;
using NetWorkPayC::WebViewCanvas;
using NetWorkPayC::WebViewParams;

// One way through the checkout. The case picks the server route, the element pressed in the page,
// the endpoint that must be asked exactly once, and whether coins are due at the end.
struct CheckoutCase {
  const char* name;
  bool isPayCenter;
  const char* button;  // the element the player presses on the page
  const char* confirmPath;
  bool paid;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CheckoutCase& c, std::ostream* os) { *os << c.name; }

class SandboxCheckoutBase : public GameFixture::Game {
 protected:
  void SetUp() override {
    Game::SetUp();
    KORVANE_REQUIRE_WEBVIEW_HELPER();
    Engine::Resources::SetRoot(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources");  // the panel's layout
    ASSERT_TRUE(display.ok()) << display.error();
    ASSERT_TRUE(sandbox.started) << sandbox.error;
    // A static flag, set before each test so that the result does not depend on what ran earlier
    // in the process.
    WebViewCanvas::developerMode = false;
  }
  void TearDown() override {
    // Our connections go before the sandbox stops, which would otherwise wait them out.
    if (auto m = NetWorkPayC::PayCenterManager::Instance) m->client.reset();
    if (auto m = NetWork::HttpManager::Instance) m->client.reset();
    // The closers registered by the tests refer to counters local to the test bodies, which are
    // gone by now. The table is static and would carry them into the next test.
    WebViewCanvas::starterClosers.clear();
    Engine::Resources::SetRoot({});
    Game::TearDown();
  }

  void BuildScene(bool isPayCenter) {
    Build([&] {
      // The senders get the keys of the sandbox that is running, so both ends sign and encrypt
      // with the same values.
      const Korvane::Sandbox::Secrets& keys = sandbox.server->secrets();
      KorvaneTest::MakePaymentSenders(
          world, {sandbox.root(), isPayCenter, keys.appKey, keys.appSecret, keys.authKey, keys.messageEncryptKey});
    });
    panel = &Korvane::App::BuildWebViewCanvas(world);
    world.Frames(2);
    auto fd = NetWorkPayC::FunctionDefine::Instance;
    // These handlers only count. They add no coins themselves, so the balance checks measure what
    // the game does, and an outcome reported twice shows up as 2.
    subs.push_back(fd->chargeSuccessCallBackParams1.Subscribe([this](const auto&) { ++paid; }));
    subs.push_back(fd->chargeFailCallBackParams1.Subscribe([this](const auto&) { ++failed; }));
  }

  // What the deposit panel does for a PayPal press: launch the charge and take the answer's
  // page to the web checkout.
  bool Launch(bool isPayCenter, const NetWork::ChargeMallResponse::Commodity& pack, WebViewParams& out) {
    bool answered = false;
    if (isPayCenter) {
      // On this route the client makes up the order id before it asks, and the answer adds the
      // server's order number. On the other route the order id comes from the answer.
      std::string appOrderId = NetWork::HelperFuncs::GenerateOrderId(NetWork::HelperFuncs::GetUserId());
      auto launch = std::make_shared<NetWorkPayC::LaunchPaypalRequest>([&](const std::string& text) {
        auto r = NetWorkPayC::PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(text);
        // Set before the answer is judged, so a refusal ends the wait at once. The url then stays
        // empty and Launch returns false.
        answered = true;
        if (r->IsFailed() || r->data.step != "webview") return;
        out.order_no = r->data.order_no;
        out.url = r->data.url;
        out.sub_string = r->data.monitor.sub_string;
      });
      launch->AddParam("app_order_id", appOrderId);
      launch->AddParam("amount", pack.amount);
      launch->AddParam("callback_url", "http://");
      launch->AddParam("currency", "USD");
      launch->Post();
      out.order_id = appOrderId;
      out.currency = "USD";
    } else {
      auto create = std::make_shared<NetWork::ChargeCreateRequest>(
          "", "paypal", pack.id, [&](std::shared_ptr<NetWork::Response> resp) {
            answered = true;
            auto r = std::dynamic_pointer_cast<NetWork::ChargeCreateResponse>(resp);
            if (!r || r->code != 0) return;
            out.order_id = r->data.order_id;
            out.url = r->data.url;
            out.sub_string = r->data.monitor.sub_string;
          });
      create->Post();
    }
    out.deposite_type = "paypal";
    out.charge_id = pack.id;
    return Pump(
               world, [&] { return answered; }, 3000) &&
           !out.url.empty();
  }

  // Runs a script in the checkout's page and waits for its value.
  std::string Evaluate(const std::string& script) {
    // The value arrives through a callback while Pump runs the world. A failed script comes back
    // as readable text, so a comparison that fails shows the reason; if no answer comes in time,
    // the result is an empty string.
    std::string value;
    bool answered = false;
    if (!panel->webView) return "(no web view)";
    panel->webView->EvaluateJavaScript(script, [&](const Platform::WebViewResult& r) {
      value = r.Succeeded() ? r.data : "(failed: " + r.data + ")";
      answered = true;
    });
    Pump(
        world, [&] { return answered; }, 3000);
    return value;
  }

  // Waits for the helper and WebKit's processes to be gone.
  static bool AllGone(const std::vector<int>& processes) {
    // Real time is used because these are operating system processes, which do not follow the
    // world's clock. The last look after the loop decides, so a process that ends right at the
    // deadline still counts as gone.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto anyAlive = [&] {
      for (int p : processes)
        if (KorvaneTest::ProcessAlive(p)) return true;
      return false;
    };
    while (anyAlive() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !anyAlive();
  }

  // The display and the sandbox are brought up as the fixture is constructed, and SetUp only
  // checks that they succeeded. Members are destroyed in reverse order, so the subscriptions go
  // before the sandbox, and the sandbox before the display.
  KorvaneTest::XvfbDisplay display;
  KorvaneTest::RunningSandbox sandbox;
  WebViewCanvas* panel = nullptr;
  std::vector<Engine::Subscription> subs;
  int paid = 0, failed = 0;
};

// The parameter is added in a class of its own, so the card test below can use the base fixture
// with plain TEST_F.
class SandboxCheckout : public SandboxCheckoutBase, public ::testing::WithParamInterface<CheckoutCase> {};

TEST_P(SandboxCheckout, ThePlayersPressOnTheHostedPageDecidesTheOrder) {
  const CheckoutCase& c = GetParam();
  BuildScene(c.isPayCenter);
  // The purchase puts the chosen pack into opened. Its posision field is the number of coins that
  // a paid order adds.
  game->BuyProdcut(1);
  ASSERT_EQ(opened.size(), 1u);
  const auto pack = opened[0];
  const int coinsBefore = game->GetCurrentCoins();

  WebViewParams params;
  ASSERT_TRUE(Launch(c.isPayCenter, pack, params));
  int depositClosed = 0;
  // The key is the same text as deposite_type in the parameters, which ties the checkout to the
  // panel that started it.
  WebViewCanvas::starterClosers["paypal"] = [&] { ++depositClosed; };
  panel->Show(pack, params);
  ASSERT_TRUE(panel->webView) << panel->webViewUnavailable;
  auto helper = std::dynamic_pointer_cast<Platform::HelperWebView>(panel->webView);
  ASSERT_TRUE(helper) << "the real web view";
  // The button can be clicked only once the page has loaded, so the script waits for the finished
  // address to match the launched one.
  ASSERT_TRUE(Pump(
      world, [&] { return panel->currPageFinishedUrl == params.url; }, 5000));
  // The process ids are read while the view is still open. By the end of the checkout the panel
  // has let go of it.
  std::vector<int> processes = helper->Processes();

  // The trailing 'pressed' is the value of the whole script. It comes back only if the element was
  // found and clicked, because a missing element would raise an error first.
  std::string press = std::string("document.getElementById('") + c.button + "').click(); 'pressed'";
  std::string answer;
  panel->webView->EvaluateJavaScript(press, [&](const Platform::WebViewResult& r) { answer = r.data; });
  ASSERT_TRUE(Pump(
      world, [&] { return paid + failed > 0; }, 5000));
  EXPECT_EQ(answer, "pressed");
  // Gives a repeated confirmation or a second report time to appear, so that the exact counts
  // below can catch it.
  world.Step(3.0f);  // nothing more comes of it

  EXPECT_EQ(sandbox.Count(c.confirmPath), 1);
  EXPECT_EQ(paid, c.paid ? 1 : 0);
  EXPECT_EQ(failed, c.paid ? 0 : 1);
  EXPECT_EQ(game->GetCurrentCoins(), coinsBefore + (c.paid ? pack.posision : 0));
  if (c.paid) {
    EXPECT_EQ(SavedInt("CurrentCoins"), coinsBefore + pack.posision) << "saved at once";
  }
  // The condition groups as (paid && isPayCenter) ? 1 : 0. PayCenterPay therefore expects 1, while
  // PayCenterCancel and BackendPay expect 0: neither a cancelled order nor the backend route
  // closes the deposit panel.
  EXPECT_EQ(depositClosed, c.paid && c.isPayCenter ? 1 : 0);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(panel->webView, nullptr);
  // This pointer shares ownership of the view. Holding on to it could keep the view and its
  // processes alive while the next line waits for them to end.
  helper.reset();
  EXPECT_TRUE(AllGone(processes)) << "the browser's processes end with the checkout";
}

// A cancelled pay center order still expects one query, because the outcome is asked of the server
// and not taken from the page alone. The lambda supplies the test name suffixes, which must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    PayPal, SandboxCheckout,
    ::testing::Values(CheckoutCase{"PayCenterPay", true, "pay", "/api/v1/client/orders/query", true},
                      CheckoutCase{"PayCenterCancel", true, "cancel", "/api/v1/client/orders/query", false},
                      CheckoutCase{"BackendPay", false, "pay", "/api/charge/webview/commit", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The card flow's verification step: the page gets the sealed helper script the launch answer
// carried, which runs a moment after the page has loaded; Approve then pays the order.
TEST_F(SandboxCheckoutBase, TheCardVerificationPageRunsItsHelperAndApprovePays) {
  BuildScene(true);
  game->BuyProdcut(2);
  ASSERT_EQ(opened.size(), 1u);
  const auto pack = opened[0];
  const int coinsBefore = game->GetCurrentCoins();
  int cardFormClosed = 0;
  WebViewCanvas::starterClosers["credit_card"] = [&] { ++cardFormClosed; };

  // What the card form sends for a card the sandbox verifies on a page in the game.
  WebViewParams params;
  bool answered = false;
  auto launch = std::make_shared<NetWorkPayC::LaunchCreditCardRequest>([&](const std::string& text) {
    answered = true;
    auto r = NetWorkPayC::PayCenterResponse::ToObject<NetWorkPayC::LaunchCreditCardResponse>(text);
    if (r->IsFailed() || r->data.step != "webview") return;
    params.order_no = r->data.order_no;
    params.url = r->data.url;
    params.sub_string = r->data.monitor.sub_string;
    // The panel receives these scripts with the other parameters and runs them in the page, which
    // the data-helper check further down observes.
    params.javascripts = r->data.HelperToJavaScript();
  });
  params.deposite_type = "credit_card";
  params.charge_id = pack.id;
  params.order_id = NetWork::HelperFuncs::GenerateOrderId(NetWork::HelperFuncs::GetUserId());
  params.currency = "USD";
  for (auto [key, value] : std::vector<std::pair<const char*, std::string>>{{"app_order_id", params.order_id},
                                                                            {"callback_url", "http://"},
                                                                            {"currency", "USD"},
                                                                            {"country", "US"},
                                                                            {"card_number", "4000000000003220"},
                                                                            {"cvc", "123"},
                                                                            {"year", "2031"},
                                                                            {"month", "03"},
                                                                            {"first_name", "Ada"},
                                                                            {"last_name", "Lovelace"},
                                                                            {"email", "ada@example.com"},
                                                                            {"white_list", ""}}) {
    launch->AddParam(key, value);
    // The amount is a number and does not fit the list of text pairs, so it is slipped in straight
    // after the order id, the same place it has in the PayPal launch.
    if (std::string(key) == "app_order_id") launch->AddParam("amount", pack.amount);
  }
  launch->SetWaitName("CreditCardUI");
  launch->Post();
  ASSERT_TRUE(Pump(
      world, [&] { return answered; }, 3000));
  ASSERT_FALSE(params.url.empty()) << "the sandbox answers this card with a verification page";
  ASSERT_EQ(params.javascripts.size(), 1u) << "its helper script, opened with the app secret";

  panel->Show(pack, params);
  ASSERT_TRUE(panel->webView) << panel->webViewUnavailable;
  ASSERT_TRUE(Pump(
      world, [&] { return panel->currPageFinishedUrl == params.url; }, 5000));
  // The helper's `all` runs about a second after the page loaded.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string helperRan;
  // Asks the page again about every 100 ms until the deadline. The || '' turns an attribute that
  // is not set yet into an empty string, so the loop compares text in either case.
  while ((helperRan = Evaluate("document.body.getAttribute('data-helper') || ''")) != "ran" &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(helperRan, "ran");
  EXPECT_EQ(Evaluate("document.getElementById('helper').textContent"), "Device checked by Korvane Cubes");

  // Evaluate returns as soon as the click has run, which may be before the order is confirmed. The
  // Pump that follows waits for the outcome itself.
  EXPECT_EQ(Evaluate("document.getElementById('pay').click(); 'approved'"), "approved");
  ASSERT_TRUE(Pump(
      world, [&] { return paid + failed > 0; }, 5000));
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(game->GetCurrentCoins(), coinsBefore + pack.posision);
  // A paid pay center order closes the form that started it, here through the closer stored under
  // "credit_card".
  EXPECT_EQ(cardFormClosed, 1);
  EXPECT_EQ(sandbox.Count("/api/v1/client/orders/query"), 1);
}

}  // namespace
