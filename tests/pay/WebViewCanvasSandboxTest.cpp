// The web checkout end to end on real parts: the payment sandbox's hosted PayPal-like page in
// our WebKitGTK helper on a private X server, Pay or Cancel clicked in the page, the order
// confirmed through the game's own senders, and the coins credited by the game manager.

#include <gtest/gtest.h>

#include "app/WebCheckout.h"
#include "game/managers/GameFixture.h"
#include "net/ChargeCreateRequest.h"
#include "net/ChargeCreateResponse.h"
#include "net/HelperFuncs.h"
#include "net/HttpManager.h"
#include "net/LoopbackServer.h"
#include "pay/FunctionDefine.h"
#include "pay/LaunchPaypalRequest.h"
#include "pay/LaunchPaypalResponse.h"
#include "pay/PayCenterManager.h"
#include "pay/WebViewCanvas.h"
#include "pay/WebViewCanvasScene.h"
#include "platform/WebViewTestSupport.h"
#include "platform/webview/HelperWebView.h"
#include "sandbox/SandboxFixture.h"

namespace {

using KorvaneTest::Pump;
using NetWorkPayC::WebViewCanvas;
using NetWorkPayC::WebViewParams;

struct CheckoutCase {
  const char* name;
  bool isPayCenter;
  const char* button;  // the element the player presses on the page
  const char* confirmPath;
  bool paid;
};

void PrintTo(const CheckoutCase& c, std::ostream* os) { *os << c.name; }

class SandboxCheckout : public GameFixture::Game, public ::testing::WithParamInterface<CheckoutCase> {
 protected:
  void SetUp() override {
    Game::SetUp();
    KORVANE_REQUIRE_WEBVIEW_HELPER();
    ASSERT_TRUE(display.ok()) << display.error();
    ASSERT_TRUE(sandbox.started) << sandbox.error;
    WebViewCanvas::developerMode = false;
  }
  void TearDown() override {
    // Our connections go before the sandbox stops, which would otherwise wait them out.
    if (auto m = NetWorkPayC::PayCenterManager::Instance) m->client.reset();
    if (auto m = NetWork::HttpManager::Instance) m->client.reset();
    WebViewCanvas::starterClosers.clear();
    Game::TearDown();
  }

  void BuildScene(bool isPayCenter) {
    Build([&] {
      const Korvane::Sandbox::Secrets& keys = sandbox.server->secrets();
      KorvaneTest::MakePaymentSenders(
          world, {sandbox.root(), isPayCenter, keys.appKey, keys.appSecret, keys.authKey, keys.messageEncryptKey});
    });
    panel = &Korvane::App::BuildWebViewCanvas(world);
    world.Frames(2);
    auto fd = NetWorkPayC::FunctionDefine::Instance;
    subs.push_back(fd->chargeSuccessCallBackParams1.Subscribe([this](const auto&) { ++paid; }));
    subs.push_back(fd->chargeFailCallBackParams1.Subscribe([this](const auto&) { ++failed; }));
  }

  // What the deposit panel does for a PayPal press: launch the charge and take the answer's
  // page to the web checkout.
  bool Launch(bool isPayCenter, const NetWork::ChargeMallResponse::Commodity& pack, WebViewParams& out) {
    bool answered = false;
    if (isPayCenter) {
      std::string appOrderId = NetWork::HelperFuncs::GenerateOrderId(NetWork::HelperFuncs::GetUserId());
      auto launch = std::make_shared<NetWorkPayC::LaunchPaypalRequest>([&](const std::string& text) {
        auto r = NetWorkPayC::PayCenterResponse::ToObject<NetWorkPayC::LaunchPaypalResponse>(text);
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

  KorvaneTest::XvfbDisplay display;
  KorvaneTest::RunningSandbox sandbox;
  WebViewCanvas* panel = nullptr;
  std::vector<Engine::Subscription> subs;
  int paid = 0, failed = 0;
};

TEST_P(SandboxCheckout, ThePlayersPressOnTheHostedPageDecidesTheOrder) {
  const CheckoutCase& c = GetParam();
  BuildScene(c.isPayCenter);
  game->BuyProdcut(1);
  ASSERT_EQ(opened.size(), 1u);
  const auto pack = opened[0];
  const int coinsBefore = game->GetCurrentCoins();

  WebViewParams params;
  ASSERT_TRUE(Launch(c.isPayCenter, pack, params));
  int depositClosed = 0;
  WebViewCanvas::starterClosers["paypal"] = [&] { ++depositClosed; };
  panel->Show(pack, params);
  ASSERT_TRUE(panel->webView) << panel->webViewUnavailable;
  auto helper = std::dynamic_pointer_cast<Platform::HelperWebView>(panel->webView);
  ASSERT_TRUE(helper) << "the real web view";
  ASSERT_TRUE(Pump(
      world, [&] { return panel->currPageFinishedUrl == params.url; }, 5000));
  std::vector<int> processes = helper->Processes();

  std::string press = std::string("document.getElementById('") + c.button + "').click(); 'pressed'";
  std::string answer;
  panel->webView->EvaluateJavaScript(press, [&](const Platform::WebViewResult& r) { answer = r.data; });
  ASSERT_TRUE(Pump(
      world, [&] { return paid + failed > 0; }, 5000));
  EXPECT_EQ(answer, "pressed");
  world.Step(3.0f);  // nothing more comes of it

  EXPECT_EQ(sandbox.Count(c.confirmPath), 1);
  EXPECT_EQ(paid, c.paid ? 1 : 0);
  EXPECT_EQ(failed, c.paid ? 0 : 1);
  EXPECT_EQ(game->GetCurrentCoins(), coinsBefore + (c.paid ? pack.posision : 0));
  if (c.paid) {
    EXPECT_EQ(SavedInt("CurrentCoins"), coinsBefore + pack.posision) << "saved at once";
  }
  EXPECT_EQ(depositClosed, c.paid && c.isPayCenter ? 1 : 0);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(panel->webView, nullptr);
  helper.reset();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  auto anyAlive = [&] {
    for (int p : processes)
      if (KorvaneTest::ProcessAlive(p)) return true;
    return false;
  };
  while (anyAlive() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(anyAlive()) << "the browser's processes end with the checkout";
}

INSTANTIATE_TEST_SUITE_P(
    PayPal, SandboxCheckout,
    ::testing::Values(CheckoutCase{"PayCenterPay", true, "pay", "/api/v1/client/orders/query", true},
                      CheckoutCase{"PayCenterCancel", true, "cancel", "/api/v1/client/orders/query", false},
                      CheckoutCase{"BackendPay", false, "pay", "/api/charge/webview/commit", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
