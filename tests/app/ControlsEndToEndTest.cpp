// korvane-cubes played as people play it, with the hands they have: text typed a key at a time
// (and faster than the frames), the keyboard alone, a game pad alone (SDL's virtual controller,
// through SDL's own controller events), and the back key, headless and in an X window. The
// payments go to the game's built-in sandbox.

#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "app/BuiltInSandboxRun.h"
#include "app/GameRun.h"

using namespace KorvaneTest;

namespace {

const std::string kForm = "GameCanvas/CreditCardUI/No_Main/ScrollView/Content/";
const std::string kDeposit = "GameCanvas/DepositInfoUI/No_Main/";

// A future expiry as printed on a card, with its "/".
std::string ExpiryAsPrinted() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return "03/" + std::to_string((local.tm_year + 1900 + 4) % 100);
}

// Level 1's shortest solution, tube to tube (the tubes counted from the left).
const std::pair<int, int> kLevelOne[] = {{0, 2}, {1, 2}, {1, 0}, {1, 2}};

// The pad's on-screen keyboard as it is laid out: rows of keys under one another, the focus
// starting on "1"; Done lies below the "-" key.
class PadTyping {
 public:
  std::string Type(const std::string& text) {
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl@", "zxcvbnm.-_"};
    std::map<char, std::pair<int, int>> at;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; rows[r][c]; ++c) at[rows[r][c]] = {r, c};
    std::string out = "pad A\n";  // A on the field brings the keyboard up, on "1"
    int r = 0, c = 0;
    auto go = [&](int tr, int tc) {
      for (; r < tr; ++r) out += "pad DpadDown\n";
      for (; r > tr; --r) out += "pad DpadUp\n";
      for (; c < tc; ++c) out += "pad DpadRight\n";
      for (; c > tc; --c) out += "pad DpadLeft\n";
    };
    for (char ch : text) {
      auto [tr, tc] = at.at(ch);
      go(tr, tc);
      out += "pad A\n";
    }
    go(3, 8);
    return out + "pad DpadDown\npad A\n";  // Done: on to the next field
  }
};

// No player's settings file: the built-in sandbox serves the payments.
class ControlsEndToEndTest : public BuiltInSandboxRunTest {
 protected:
  int Run(const std::string& script, std::string& err) { return RunScript(script, &err, "--scene Game"); }
  std::string Prefs() { return ReadFile(dir / "data" / "prefs.json"); }
  std::string Log() { return ReadFile(dir / "data" / "korvane-cubes.log"); }
};

INSTANTIATE_TEST_SUITE_P(Modes, ControlsEndToEndTest, ::testing::Values(RunMode::Headless, RunMode::Window),
                         ModeName);

// Typed a key a frame with the date as it is printed: the "/" after the one put in is taken as
// it, the form opens, and the pack is bought. Then the date once more, faster than the frames.
TEST_P(ControlsEndToEndTest, TheCardIsTypedKeyByKeyWithTheExpiryAsPrinted) {
  const std::string expiry = ExpiryAsPrinted();
  std::string err;
  int rc = Run("wait 0.5\ntap shopButton\nwait 0.5\ntap GameCanvas/ShopView/card/packs/buyBtn4\nwait 0.5\n"
               "tap credit_card\nwait 0.5\n"
               "type " + kForm + "InputField_Number 4242424242424242\n" +
                   "type " + kForm + "InputField_Date " + expiry + "\n" +  //
                   "expect-text " + kForm + "InputField_Date/Text " + expiry + "\n" +
                   "type " + kForm + "InputField_CVC 737\n" +    //
                   "type " + kForm + "InputField_First Ann\n" +  //
                   "type " + kForm + "InputField_Last Lee\n" +   //
                   "type " + kForm + "InputField_Email ann@example.com\nwait 0.2\n" +
                   "expect-no-log Please enter 2 or 4 digit year\n"
                   "screenshot typed.png\n"
                   "tap GameCanvas/CreditCardUI/No_Main/OnConfirm\n"
                   "wait-log GameManager OnChargeSuceess index = 4\nwait 1\n"
                   "expect-pref CurrentCoins 6000\n"
                   "tap GameCanvas/ShopView/card/packs/buyBtn4\nwait 0.5\ntap credit_card\nwait 0.5\n"
                   "type-fast " + kForm + "InputField_Date 0331\n" +  //
                   "expect-text " + kForm + "InputField_Date/Text 03/31\n" +
                   "quit\n",
               err);
  ASSERT_EQ(rc, 0) << Tail(err);
  KeepShots();
}

// Nothing but keys, from the home screen to the coins: the arrows to the shop and the pack, Return,
// the card typed with Tab between the fields and Return to pay; the back key home again. A tap on
// the shop afterwards lands on the pack it was made on.
TEST_P(ControlsEndToEndTest, APackIsBoughtWithTheKeyboardAlone) {
  std::string err;
  int rc = Run("wait 0.5\n"
               "key Down\nkey Down\nkey Right\nkey Return\nwait 0.5\n"  // PLAY, then the shop beside settings
               "expect-visible GameCanvas/ShopView\n"
               "key Down\nkey Down\nkey Down\nkey Return\nwait 0.5\n"  // the fourth pack
               "expect-text " + kDeposit + "Info/Amount/Value $50\n" +
                   "key Down\nkey Return\nwait 0.5\n"  // PayPal, then the card
                   "type " + kForm + "InputField_Number 4242424242424242\nkey Tab\n" +  //
                   "type " + kForm + "InputField_Date " + ExpiryAsPrinted() + "\nkey Tab\n" +
                   "type " + kForm + "InputField_CVC 737\nkey Tab\n" +  //
                   "type " + kForm + "InputField_First Sam\nkey Tab\n" +
                   "type " + kForm + "InputField_Last Lee\nkey Tab\n" +
                   "type " + kForm + "InputField_Email sam@example.com\n" +
                   "screenshot keyboard_form.png\n"
                   "key Return\n"
                   "wait-log GameManager OnChargeSuceess index = 4\nwait 1\n"
                   "expect-pref CurrentCoins 6000\n"
                   "expect-hidden GameCanvas/CreditCardUI\n"
                   "expect-no-log Restarting game\n"
                   "tap GameCanvas/ShopView/card/packs/buyBtn1\nwait 0.5\n"
                   "expect-text " + kDeposit + "Info/Amount/Value $5\n" +
                   "key Escape\nwait 0.5\nkey Escape\nwait 0.5\n"
                   "expect-hidden GameCanvas/ShopView\n"
                   "expect-log UIManager: Showing HomeView\n"
                   "quit\n",
               err);
  ASSERT_EQ(rc, 0) << Tail(err);
  EXPECT_NE(Prefs().find("\"CurrentCoins\": 6000"), std::string::npos) << Prefs();
  KeepShots();
}

// Nothing but a pad: the d-pad and A to the card form, the card typed on the on-screen keyboard,
// A on PAY, B home.
TEST_P(ControlsEndToEndTest, APackIsBoughtWithAPadAlone) {
  PadTyping pad;
  std::string script = "wait 0.5\npad DpadDown\npad DpadDown\npad DpadRight\npad A\nwait 0.5\n"
                       "pad DpadDown\npad DpadDown\npad DpadDown\npad A\nwait 0.5\n"
                       "pad DpadDown\npad A\nwait 0.5\n";
  // The expiry's "/" is put in for the player: the four digits are enough.
  for (const std::string& text : {std::string("4242424242424242"), std::string("0331"), std::string("737"),
                                  std::string("sam"), std::string("lee"), std::string("sam@example.com")})
    script += pad.Type(text);
  script += "expect-text " + kForm + "InputField_Date/Text 03/31\n" + "screenshot pad_form.png\n" +
            "pad A\n"  // Done on the e-mail left the focus on PAY
            "wait-log GameManager OnChargeSuceess index = 4\nwait 1\n"
            "expect-pref CurrentCoins 6000\n"
            "pad B\nwait 0.5\nexpect-log UIManager: Showing HomeView\nquit\n";
  std::string err;
  ASSERT_EQ(Run(script, err), 0) << Tail(err);
  KeepShots();
}

// Level 1 with the keys: the digits tap the tubes; with a pad: the d-pad moves the focus over
// them and A taps. The tutorial speaks of what is in the player's hands.
TEST_P(ControlsEndToEndTest, LevelOneIsWonWithTheKeysAndWithAPad) {
  std::string keys = "wait 0.5\nkey Down\nkey Return\nwait 2.5\nexpect-log Press Space To Select The Block\n"
                     "screenshot keys_board.png\n";
  for (auto [from, to] : kLevelOne)
    keys += "key " + std::to_string(from + 1) + "\nwait 0.3\nkey " + std::to_string(to + 1) + "\nwait 1.4\n";
  keys += "wait-log UIManager: Showing WinView with 100 coin reward\nwait 2.5\nkey Return\n"
          "wait-log UIManager: Showing GameView for Level 2\nquit\n";
  std::string err;
  ASSERT_EQ(Run(keys, err), 0) << Tail(err);
  EXPECT_NE(Prefs().find("\"CurrentGameLevel\": 2"), std::string::npos) << Prefs();

  fs::remove(dir / "data" / "prefs.json");
  std::string pad = "wait 0.5\npad DpadDown\npad A\nwait 2.5\nexpect-log Press A To Select The Block\n";
  int at = 0;  // the focus starts on the first tube
  auto moveTo = [&](int tube) {
    for (; at < tube; ++at) pad += "pad DpadRight\n";
    for (; at > tube; --at) pad += "pad StickLeft\n";  // the stick moves it as the d-pad does
  };
  for (auto [from, to] : kLevelOne) {
    moveTo(from);
    pad += "pad A\nwait 0.3\n";
    moveTo(to);
    pad += "pad A\nwait 1.4\n";
  }
  pad += "wait-log UIManager: Showing WinView with 100 coin reward\nwait 2.5\npad A\n"
         "wait-log UIManager: Showing GameView for Level 2\nwait 0.5\n"
         "pad Start\nwait 0.5\nexpect-log UIManager: Showing SettingsPanel\nexpect-visible GameCanvas/SettingView\n"
         "screenshot pad_settings.png\nquit\n";
  ASSERT_EQ(Run(pad, err), 0) << Tail(err);
  EXPECT_NE(Prefs().find("\"CurrentGameLevel\": 2"), std::string::npos) << Prefs();
  EXPECT_NE(Log().find("Game paused"), std::string::npos);
  KeepShots();
}

// The back key closes the top-most panel, one at a time: the card form, the deposit panel, the
// shop; on the game screen it goes home as the back button does. Escape, a phone's back key and
// a pad's B all do it.
TEST_P(ControlsEndToEndTest, TheBackKeyClosesOnePanelAtATime) {
  std::string err;
  int rc = Run("wait 0.5\ntap shopButton\nwait 0.5\ntap GameCanvas/ShopView/card/packs/buyBtn4\nwait 0.5\n"
               "tap credit_card\nwait 0.5\n"
               "type " + kForm + "InputField_Number 4242\n" +
                   "key Escape\nwait 0.5\n"
                   "expect-hidden GameCanvas/CreditCardUI\nexpect-visible GameCanvas/DepositInfoUI\n"
                   "key AC_Back\nwait 0.5\n"
                   "expect-hidden GameCanvas/DepositInfoUI\nexpect-visible GameCanvas/ShopView\n"
                   "pad B\nwait 0.5\n"
                   "expect-hidden GameCanvas/ShopView\nexpect-visible GameCanvas/HomeView\n"
                   "key Escape\nwait 0.3\n"  // home: nowhere further back
                   "expect-visible GameCanvas/HomeView\n"
                   "tap settingButton\nwait 0.5\nexpect-visible GameCanvas/SettingView\n"
                   "key Escape\nwait 0.5\nexpect-hidden GameCanvas/SettingView\n"
                   "tap normalModeButton\nwait 2.5\n"
                   "key Escape\nwait 0.5\n"
                   "expect-log UIManager: Back to home button clicked\nexpect-visible GameCanvas/HomeView\n"
                   "quit\n",
               err);
  ASSERT_EQ(rc, 0) << Tail(err);
}

// On a level without the tutorial, the boosters and the restart by key, with the boosters' own
// refusals and toasts.
TEST_P(ControlsEndToEndTest, TheBoostersAndTheRestartByKey) {
  WritePrefs("{\"CurrentGameLevel\": 3}");
  std::string err;
  int rc = Run("wait 0.5\ntap normalModeButton\nwait 2.5\n"
               "key U\nwait 0.3\n"
               "expect-text GameCanvas/ToastView/messageText No undo moves available!\n"
               "key 1\nwait 0.3\nexpect-log First tube selected\n"
               "key 1\nwait 0.3\n"  // the same tube again puts it down
               "key A\nwait 1\nexpect-log GameView: Add tube executed successfully!\n"
               "key R\nwait 1\nexpect-log GameView: Level reset executed successfully!\n"
               "quit\n",
               err);
  ASSERT_EQ(rc, 0) << Tail(err);
}

}  // namespace
