// Buying coins in korvane-cubes itself, through taps and typed text: against the built-in
// payment sandbox (the game's own default) and against a sandbox this test runs, with the
// screens' pictures kept in the build folder and their text contrast measured on them.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <regex>

#include "app/BuiltInSandboxRun.h"
#include "app/GameRun.h"
#include "app/ShotContrast.h"
#include "app/PaymentSetup.h"
#include "sandbox/SandboxFixture.h"
#include "tools/sandbox/OrderStore.h"

using namespace KorvaneTest;

namespace {

// Path prefixes for the script commands. Both end in a slash, so a field or label name is appended
// directly, as in kForm + "InputField_CVC".
const std::string kForm = "GameCanvas/CreditCardUI/No_Main/ScrollView/Content/";
const std::string kDeposit = "GameCanvas/DepositInfoUI/No_Main/";

// Builds the expiry from today's date so that the typed card does not go out of date as the
// calendar moves on. tm_year counts from 1900: in 2026 it is 126, and (126 + 1900 + 3) % 100 gives
// 29, so the text is "12/29".
std::string ExpiryInThreeYears() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return "12/" + std::to_string((local.tm_year + 1900 + 3) % 100);
}

// Opens the shop from the home screen and pack 4's deposit panel over it.
std::string ToDepositPanel() {
  // Returns a script fragment, not a whole run: it ends in a newline so that callers can append
  // their own steps, and it leaves "quit" to them. The $50 check at the end stops a run that
  // opened another pack's panel before any payment step is tried.
  return "wait 0.5\n"
         "tap shopButton\n"
         "wait 0.5\n"
         "screenshot shop.png\n"
         "tap GameCanvas/ShopView/card/packs/buyBtn4\n"
         "wait 0.5\n"
         "expect-text " +
         kDeposit + "Info/Amount/Value $50\n";
}

// Fills the six fields but does not press OnConfirm, so a caller can take pictures or check the
// notices first. The values go in unchecked, which lets the declined-card test pass a CVC and an
// email that are wrong on purpose.
std::string TypeCard(const std::string& number, const std::string& cvc, const std::string& email) {
  return "type " + kForm + "InputField_Number " + number + "\n" +  //
         "type " + kForm + "InputField_Date " + ExpiryInThreeYears() + "\n" + "type " + kForm + "InputField_CVC " +
         cvc + "\n" +                                  //
         "type " + kForm + "InputField_First Ann\n" +  //
         "type " + kForm + "InputField_Last Lee\n" +   //
         "type " + kForm + "InputField_Email " + email + "\n" + "wait 0.2\n";
}

// No player's settings file: the built-in sandbox serves unless a test gives --settings.
class PurchaseEndToEndTest : public BuiltInSandboxRunTest {
 protected:

  // Reads the orders the built-in sandbox stored, by opening its database from the test process
  // once the game has ended. If it cannot be opened, the failure is recorded and an empty list
  // returned, so callers assert the size before they touch orders[0].
  std::vector<Korvane::Sandbox::Order> EmbeddedOrders() {
    Korvane::Sandbox::OrderStore store;
    std::string error;
    // The path comes from the game's own helper, given this run's data folder, so the test holds
    // no second copy of the file's location.
    if (!store.Open(Korvane::App::PaymentSetup::SandboxDatabase((dir / "data").string()), error)) {
      // ADD_FAILURE and not ASSERT, because the ASSERT macros return without a value and cannot be
      // used in a function that returns a vector.
      ADD_FAILURE() << error;
      return {};
    }
    return store.All();
  }
  // Everything the run wrote: its console, and every file in its data folder.
  std::string EverythingWritten() {
    std::string all = ReadFile(dir / "out.txt") + ReadFile(dir / "err.txt");
    // The walk is recursive, so files in subfolders of the data folder are searched for card data
    // too.
    for (const auto& e : fs::recursive_directory_iterator(dir / "data"))
      if (e.is_regular_file()) all += ReadFile(e.path());
    return all;
  }
  // Counts the places where `what` starts in `text`. The search resumes one character after each
  // match, so overlapping matches count separately: "aa" is found twice in "aaa".
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, PurchaseEndToEndTest, ::testing::Values(RunMode::Headless), ModeName);

// Pack 4 by card with the sandbox's paid-at-once test card: 5000 coins credited once, saved,
// shown, and the card's data found nowhere the game wrote.
TEST_P(PurchaseEndToEndTest, PackFourByCardCreditsFiveThousandCoinsOnce) {
  const std::string card = "4242424242424242", cvc = "737";
  std::string err;
  // The balance is checked twice: right after the success line, where the 1000 starting coins plus
  // 5000 make 6000, and again more than five seconds later, when a second credit would have shown
  // as 11000. The counter's text is read only after the 2.5 second wait, since it is still
  // counting up before that.
  int rc = RunScript(ToDepositPanel() +                                 //
                         "expect-visible " + kDeposit + "TestMode\n" +  //
                         "screenshot deposit.png\ndump deposit.txt\n"   //
                         "tap credit_card\nwait 0.5\n" +                //
                         TypeCard(card, cvc, "ann@example.com") +       //
                         "screenshot card_right.png\ndump card_right.txt\n"
                         "tap GameCanvas/CreditCardUI/No_Main/OnConfirm\n"
                         "wait-log GameManager OnChargeSuceess index = 4\n"
                         "wait 0.2\n"
                         "expect-pref CurrentCoins 6000\n"
                         "expect-text GameCanvas/ToastView/messageText Payment received: +5,000 coins\n"
                         "wait 2.5\n"  // the coins fly to the counter, which counts up over the shop
                         "expect-text GameCanvas/CoinView/coinText 6000\n"
                         "expect-hidden GameCanvas/CreditCardUI\n"
                         "expect-hidden GameCanvas/DepositInfoUI\n"
                         "wait 3\n"
                         "expect-pref CurrentCoins 6000\n"
                         "screenshot shop_after.png\n"
                         "tap GameCanvas/ShopView/card/closeButton\nwait 0.5\n"
                         "tap settingButton\nwait 0.5\n"
                         "expect-text-has GameCanvas/SettingView/card/purchases/purchasesList 5,000 coins - Credited\n"
                         "screenshot settings_bought.png\ndump settings_bought.txt\n"
                         "quit\n",
                     &err, "--scene Game");
  ASSERT_EQ(rc, 0) << Tail(err);
  // This reads the file after the game has exited, so it shows that the coins reached the disk and
  // not just the running game's memory. The match includes the space after the colon and so
  // depends on how the file is formatted.
  EXPECT_NE(ReadFile(dir / "data" / "prefs.json").find("\"CurrentCoins\": 6000"), std::string::npos)
      << ReadFile(dir / "data" / "prefs.json");
  std::string log = ReadFile(dir / "data" / "korvane-cubes.log");
  // The script's wait-log is satisfied by one matching line and would not notice a second; the
  // count rules out a repeated success.
  EXPECT_EQ(Count(log, "GameManager OnChargeSuceess index = 4"), 1u);
  auto orders = EmbeddedOrders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].channel, "credit_card");
  EXPECT_EQ(orders[0].status, 3);
  EXPECT_DOUBLE_EQ(orders[0].amount, 50.0);

  std::string all = EverythingWritten();
  // The number is looked for both unbroken and in groups of four, and the two-group form also
  // catches a partly masked number. The CVC is searched only with its key in front, because three
  // bare digits could turn up by chance in a time or an identifier.
  for (const std::string& secret : {card, std::string("4242 4242 4242 4242"), std::string("4242 4242"),
                                    ExpiryInThreeYears(), "cvc=" + cvc, "\"cvc\":\"" + cvc + "\""})
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  // Shows that the log does cover the card request, so finding no card data in it means something.
  EXPECT_NE(log.find("payments/credit_card"), std::string::npos);

  fs::path shots = dir / "shots";
  // Each picture is paired with the dump taken at the same point of the script; a dump from
  // another moment could describe a different screen. The paths name the texts to measure.
  ExpectReadable(
      shots / "deposit.png", shots / "deposit.txt",
      {kDeposit + "Title", kDeposit + "Info/Amount/Label", kDeposit + "Info/Amount/Value",
       kDeposit + "Info/Channels/paypal/Text", kDeposit + "Info/Channels/credit_card/Text",
       kDeposit + "Info/Channels/cash_app/Text", kDeposit + "Contact/Button/Text", kDeposit + "TestMode/Text"});
  ExpectReadable(
      shots / "card_right.png", shots / "card_right.txt",
      {"GameCanvas/CreditCardUI/No_Main/Title", kForm + "InputField_Number/Title", kForm + "InputField_Number/Text",
       kForm + "InputField_Email/Text", "GameCanvas/CreditCardUI/No_Main/OnConfirm/Text"});
  ExpectReadable(shots / "settings_bought.png", shots / "settings_bought.txt",
                 {"GameCanvas/SettingView/card/purchases/purchasesTitle",
                  "GameCanvas/SettingView/card/purchases/purchasesList"});
  // A failed ASSERT returns from the test before this line, so the pictures are kept only for a
  // run that got this far.
  KeepShots();
}

// A declined card: the coins stay as they were, the form stays open with what was typed, and the
// player is told. The wrong marks of two bad fields are on the picture first.
TEST_P(PurchaseEndToEndTest, ADeclinedCardLeavesTheCoinsAndTheFormOpen) {
  // Sets the starting balance explicitly, so that the later check for 1000 compares against a
  // known stored value.
  WritePrefs("{\"CurrentCoins\": 1000}");
  std::string err;
  int rc =
      RunScript(ToDepositPanel() + "tap credit_card\nwait 0.5\n" + "screenshot card_empty.png\ndump card_empty.txt\n" +
                    TypeCard("4000000000000002", "12", "ann@example") + "expect-text " + kForm +
                    "InputField_CVC/Notice/Text Please enter the correct credit card CVC\n" + "expect-text " + kForm +
                    "InputField_Email/Notice/Text Email format is not correct\n" +
                    "screenshot card_wrong.png\ndump card_wrong.txt\n" + "type " + kForm + "InputField_CVC 3\n" +
                    "type " + kForm + "InputField_Email .com\n" +
                    "wait 0.2\n"
                    "tap GameCanvas/CreditCardUI/No_Main/OnConfirm\n"
                    "wait-log GameManager OnChargeFailed index = 4\n"
                    "wait 0.3\n"
                    "expect-pref CurrentCoins 1000\n"
                    "expect-text GameCanvas/CoinView/coinText 1000\n"
                    "expect-visible GameCanvas/CreditCardUI\n"
                    "expect-text GameCanvas/ToastView/messageText Payment failed. Please try again.\n"
                    "screenshot declined.png\ndump declined.txt\n"
                    "quit\n",
                &err, "--scene Game");
  ASSERT_EQ(rc, 0) << Tail(err);
  // The script has already seen the failure line; this makes sure that no success was logged in
  // the same run as well.
  EXPECT_EQ(ReadFile(dir / "data" / "korvane-cubes.log").find("OnChargeSuceess"), std::string::npos);
  fs::path shots = dir / "shots";
  ExpectReadable(
      shots / "card_wrong.png", shots / "card_wrong.txt",
      {kForm + "InputField_CVC/Notice/Text", kForm + "InputField_Email/Notice/Text", kForm + "InputField_CVC/Text"});
  // Placeholders show only while a field is empty, so they are measured on the picture taken
  // before anything was typed.
  ExpectReadable(shots / "card_empty.png", shots / "card_empty.txt",
                 {kForm + "InputField_First/Placeholder", kForm + "InputField_Date/Title"});
  ExpectReadable(shots / "declined.png", shots / "declined.txt", {"GameCanvas/ToastView/messageText"});
  KeepShots();
}

// Payment centre (the built-in sandbox's mode): PayPal launches and its page opens in the web
// checkout.
TEST_P(PurchaseEndToEndTest, PayPalAtThePaymentCentreOpensTheWebCheckout) {
  std::string err;
  // The run quits with the checkout page open and nothing paid, which is why the order is expected
  // to be still at the "webview" step.
  int rc = RunScript(ToDepositPanel() +
                         "tap paypal\n"
                         "wait-log LaunchPaypalCharge_PayC.order_no =>\n"
                         "wait 0.5\n"
                         "expect-visible WebViewCanvasRoot/WebViewCanvas\n"
                         "quit\n",
                     &err, "--scene Game");
  ASSERT_EQ(rc, 0) << Tail(err);
  auto orders = EmbeddedOrders();
  ASSERT_EQ(orders.size(), 1u);
  // The kind tells which route made the order: "paycenter" here, "backend" in the test below. The
  // channel is "paypal" in both, so it could not tell them apart.
  EXPECT_EQ(orders[0].kind, "paycenter");
  EXPECT_EQ(orders[0].channel, "paypal");
  EXPECT_EQ(orders[0].step, "webview");
}

// The game's backend (isPayCenter off): a PayPal press creates the charge at "charge/create/"
// with the name "paypal", at a sandbox this test runs and asks.
TEST_P(PurchaseEndToEndTest, PayPalAtTheBackendCreatesAPaypalCharge) {
  // The sandbox has to be running before the settings are written, because they contain its
  // address. It lives in the test process, so its orders and log can still be read after the game
  // has quit.
  RunningSandbox sandbox;
  ASSERT_TRUE(sandbox.started) << sandbox.error;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its permissions change and the game reads it. The values are inserted without JSON
  // escaping and must not contain quotes or backslashes.
  std::ofstream(dir / "settings.json") << "{\"payCenterUrl\": \"" << sandbox.root() << "\", \"payCenterAppKey\": \""
                                       << SandboxKeys::appKey << "\", \"payCenterAppSecret\": \""
                                       << SandboxKeys::appSecret << "\", \"authKey\": \"" << SandboxKeys::authKey
                                       << "\", \"messageEncryptKey\": \"" << SandboxKeys::messageKey
                                       << "\", \"isPayCenter\": false}";
  // The file holds the payment keys, so its mode is replaced with read and write for the owner
  // alone.
  fs::permissions(dir / "settings.json", fs::perms::owner_read | fs::perms::owner_write);
  std::string err;
  // The TestMode label, visible with the built-in sandbox, must be hidden here, which also shows
  // that the --settings file took effect.
  int rc = RunScript(ToDepositPanel() + "expect-hidden " + kDeposit +
                         "TestMode\n"
                         "tap paypal\n"
                         "wait-log [charge/create/] json text start\n"
                         "wait 0.5\n"
                         "expect-visible WebViewCanvasRoot/WebViewCanvas\n"
                         "quit\n",
                     &err, "--scene Game --settings " + (dir / "settings.json").string());
  ASSERT_EQ(rc, 0) << Tail(err);
  auto orders = sandbox.server->store().All();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].kind, "backend");
  EXPECT_EQ(orders[0].channel, "paypal");
  // The charge carries the number of the pack that was tapped, buyBtn4.
  EXPECT_EQ(orders[0].charge_id, 4);
  // The path and the status are matched together, so a request that reached the server but was
  // refused does not count as a created charge.
  bool created = false;
  for (const auto& line : sandbox.Log())
    created = created || line.find("POST /api/charge/create/ 200") != std::string::npos;
  EXPECT_TRUE(created);
}

// Settings and the shop, pictured for a person to look at and measured.
TEST_P(PurchaseEndToEndTest, ShopAndSettingsReadWell) {
  std::string err;
  // The last picture, with the sound switched off, has no dump beside it: it is there to be looked
  // at and is not measured.
  int rc = RunScript(
      "wait 0.5\ntap shopButton\nwait 0.5\nscreenshot shop.png\ndump shop.txt\n"
      "tap GameCanvas/ShopView/card/closeButton\nwait 0.5\n"
      "tap settingButton\nwait 0.5\nscreenshot settings.png\ndump settings.txt\n"
      "tap GameCanvas/SettingView/card/soundRow/soundToggle\nwait 0.5\nscreenshot settings_sound_off.png\nquit\n",
      &err, "--scene Game");
  ASSERT_EQ(rc, 0) << Tail(err);
  fs::path shots = dir / "shots";
  ExpectReadable(shots / "shop.png", shots / "shop.txt",
                 {"GameCanvas/ShopView/card/titleText", "GameCanvas/ShopView/card/packs/buyBtn1/coinsText",
                  "GameCanvas/ShopView/card/packs/buyBtn1/priceImage/priceText",
                  "GameCanvas/ShopView/card/packs/buyBtn7/priceImage/priceText"});
  ExpectReadable(
      shots / "settings.png", shots / "settings.txt",
      {"GameCanvas/SettingView/card/titleText", "GameCanvas/SettingView/card/soundRow/soundLabel",
       "GameCanvas/SettingView/card/vibrationRow/vibrationLabel", "GameCanvas/SettingView/card/contactButton/Text"});
  KeepShots();
}

}  // namespace
