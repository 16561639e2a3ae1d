// A whole web checkout purchase in korvane-cubes, in a real window with the real web view on the
// built-in payment sandbox: the log files it leaves in the data folder are the player's only and
// hold no checkout page's token (whoever reads a log must not be able to act on the page).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/BuiltInSandboxRun.h"
#include "app/PaymentSetup.h"
#include "platform/WebViewTestSupport.h"
#include "tools/sandbox/OrderStore.h"

using namespace KorvaneTest;

namespace {

struct CheckoutCase {
  const char* name;
  bool isPayCenter;
  const char* launchedLog;  // the line that says the checkout page is about to open
};

class LogPrivacyCheckout : public BuiltInSandboxRunTest {
 public:
  static const CheckoutCase kCases[];

 protected:
  void SetUp() override {
    KORVANE_REQUIRE_WEBVIEW_HELPER();
    BuiltInSandboxRunTest::SetUp();
  }
};

const CheckoutCase LogPrivacyCheckout::kCases[] = {
    {"PayCenter", true, "LaunchPaypalCharge_PayC.order_no"},
    {"Backend", false, "[charge/create/]"},
};

INSTANTIATE_TEST_SUITE_P(Modes, LogPrivacyCheckout, ::testing::Values(RunMode::Window), ModeName);

TEST_P(LogPrivacyCheckout, TheLogsOfACheckoutHoldNoPageTokenAndAreThePlayersOnly) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    const fs::path settings = dir / "settings.json";
    // Without a settings file the built-in sandbox serves as the payment centre.
    std::ofstream(settings) << R"({"isPayCenter": false})";
    std::string err;
    ASSERT_EQ(
        RunScript(std::string("wait 0.5\ntap shopButton\nwait 0.5\ntap GameCanvas/ShopView/card/packs/buyBtn1\n"
                              "wait 0.5\ntap paypal\nwait-log ") +
                      c.launchedLog +
                      "\nwebview document.getElementById('pay').click()\n"
                      "wait-log GameManager OnChargeSuceess index = 1\nwait 1\nquit\n",
                  &err, "--scene Game --log-level info" + (c.isPayCenter ? "" : " --settings " + settings.string())),
        0)
        << Tail(err);

    Korvane::Sandbox::OrderStore store;
    std::string error;
    ASSERT_TRUE(store.Open(Korvane::App::PaymentSetup::SandboxDatabase((dir / "data").string()), error)) << error;
    const auto orders = store.All();
    ASSERT_EQ(orders.size(), 1u);
    ASSERT_FALSE(orders[0].page_token.empty());
    EXPECT_NE(ReadFile(dir / "data" / "korvane-cubes.log").find("GameManager OnChargeSuceess index = 1"),
              std::string::npos)
        << "the purchase is in the log";
    for (const char* name : {"korvane-cubes.log", "korvane-cubes.1.log"}) {
      const fs::path log = dir / "data" / name;
      if (!fs::exists(log)) continue;
      const std::string text = ReadFile(log);
      size_t at = text.find(orders[0].page_token);
      EXPECT_EQ(at, std::string::npos) << name << " names the page's token in:\n"
                                       << (at == std::string::npos ? "" : text.substr(text.rfind('\n', at) + 1, 300));
      struct stat st {};
      ASSERT_EQ(::stat(log.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
  }
}

}  // namespace
