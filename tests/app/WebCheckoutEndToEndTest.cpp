// Coin purchases from the shop to the credited coins, in the running game: korvane-cubes in an X
// window on a private Xvfb server, paying on the payment sandbox's hosted pages in the real web
// view, with the sandbox in both payment modes (payment centre and backend).

#include <gtest/gtest.h>

#include "app/GameRun.h"
#include "platform/WebViewTestSupport.h"
#include "sandbox/SandboxFixture.h"

using namespace KorvaneTest;

namespace {

struct PurchaseCase {
  const char* name;
  bool isPayCenter;
  const char* channel;      // the deposit panel's button
  const char* launchedLog;  // the line that says the charge was launched
  const char* confirmPath;  // where the game confirms the order
};

void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

// The game in an X window (the web view needs one), with a data folder of its own and pointed at
// the test's sandbox in one payment mode.
class CheckoutRun : public ::testing::Test {
 protected:
  void SetUp() override {
    KORVANE_REQUIRE_WEBVIEW_HELPER();
    ASSERT_TRUE(display.ok()) << display.error();
    ASSERT_TRUE(sandbox.started) << sandbox.error;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    dir = fs::temp_directory_path() / ("korvane_checkout_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  int RunScript(const std::string& script, bool isPayCenter, std::string& err) {
    std::string settings = (dir / "settings.json").string(), error;
    if (!Korvane::Sandbox::SandboxServer::WriteSettingsFile(
            settings, sandbox.server->DeploymentSettings(isPayCenter, false), error)) {
      err = error;
      return -1;
    }
    std::ofstream(dir / "run.script") << script;
    // The web view's window takes the input focus from the game's and gives it back; SDL's X11
    // code keeps a few small blocks from that in libraries it unloads at exit, which the leak
    // checker then reports without a name. Leaks of the checkout's own code are checked by the
    // tests that run it in their own process; here the game runs with that one check off.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string leakCheckOff =
        "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0 ";
    std::string cmd = "env DISPLAY=" + display.display() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                      leakCheckOff + std::string(KORVANE_BINARY_DIR) + "/korvane-cubes --data-dir " +
                      (dir / "data").string() + " --screenshot-dir " + (dir / "shots").string() + " --resources " +
                      KORVANE_SOURCE_DIR + "/resources --seed 7 --settings " + settings + " --script " +
                      (dir / "run.script").string() + " > " + (dir / "out.txt").string() + " 2> " +
                      (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    err = ReadFile(dir / "err.txt");
    if (err.size() > 4000) err = err.substr(err.size() - 4000);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  XvfbDisplay display;
  fs::path dir;
  RunningSandbox sandbox;
};

class WebCheckoutPurchases : public CheckoutRun, public ::testing::WithParamInterface<PurchaseCase> {};

// A run's script: home, the shop, the first pack (500 coins), a channel, and Pay on its page.
std::string PurchaseScript(const PurchaseCase& c) {
  return std::string(
             "wait 3.8\n"
             "tap GameCanvas/HomeView/shopButton\n"
             "wait 0.5\n"
             "tap GameCanvas/ShopView/card/packs/buyBtn1\n"
             "wait 0.5\n"
             "tap ") +
         c.channel + "\n" + "wait-log " + c.launchedLog +
         "\n"
         "webview document.getElementById('pay').click()\n"
         "wait-log GameManager OnChargeSuceess index = 1\n"
         "wait 0.2\n"
         "expect-pref CurrentCoins 1500\n"
         "expect-text GameCanvas/ToastView/messageText Payment received: +500 coins\n"
         "wait 2.5\n"  // the coins fly to the counter, which counts up
         "expect-text GameCanvas/CoinView/coinText 1500\n"
         "expect-hidden WebViewCanvasRoot/WebViewCanvas\n"
         "quit\n";
}

TEST_P(WebCheckoutPurchases, APackBoughtOnTheHostedPageIsCreditedOnce) {
  const PurchaseCase& c = GetParam();
  std::string err;
  ASSERT_EQ(RunScript(PurchaseScript(c), c.isPayCenter, err), 0) << err;
  EXPECT_EQ(sandbox.Count(c.confirmPath), 1) << "one confirmation";
}

INSTANTIATE_TEST_SUITE_P(
    Shop, WebCheckoutPurchases,
    ::testing::Values(PurchaseCase{"PayPalPayCenter", true, "paypal", "LaunchPaypalCharge_PayC.order_no",
                                   "/api/v1/client/orders/query"},
                      PurchaseCase{"CashAppPayCenter", true, "cash_app", "LaunchCashAppCharge_PayC.order_no",
                                   "/api/v1/client/orders/query"},
                      PurchaseCase{"PayPalBackend", false, "paypal", "[charge/create/]", "/api/charge/webview/commit"},
                      PurchaseCase{"CashAppBackend", false, "cash_app", "[charge/create/]",
                                   "/api/charge/webview/commit"}),
    [](const auto& info) { return std::string(info.param.name); });

// The card flow's verification step: the sandbox answers this card with a page in the game's
// web view, which gets the helper script the answer carried; the page's Approve, pressed once the
// helper has run, pays the order.
TEST_F(CheckoutRun, ACardVerifiedOnItsPageInTheWebViewIsCreditedOnce) {
  std::string err;
  ASSERT_EQ(RunScript("wait 3.8\n"
                      "tap GameCanvas/HomeView/shopButton\n"
                      "wait 0.5\n"
                      "tap GameCanvas/ShopView/card/packs/buyBtn1\n"
                      "wait 0.5\n"
                      "tap credit_card\n"
                      "wait 0.5\n"
                      "type InputField_Number 4000000000003220\n"
                      "type InputField_Date 03/31\n"
                      "type InputField_CVC 123\n"
                      "type InputField_First Ada\n"
                      "type InputField_Last Lovelace\n"
                      "type InputField_Email ada@example.com\n"
                      "wait 0.2\n"
                      "tap OnConfirm\n"
                      "wait-log [payments/credit_card]\n"
                      // Approve waits in the page for the helper's mark.
                      "webview (function press() { if (document.body.getAttribute('data-helper') === 'ran') "
                      "document.getElementById('pay').click(); else setTimeout(press, 100); })(); 'waiting'\n"
                      "wait-log GameManager OnChargeSuceess index = 1\n"
                      "wait 1\n"
                      "expect-pref CurrentCoins 1500\n"
                      "quit\n",
                      true, err),
            0)
      << err;
  EXPECT_EQ(sandbox.Count("/api/v1/client/orders/query"), 1);
}

}  // namespace
