// korvane-cubes itself, driven by scripts, headless and in a real X window: the splash hands over
// to the game scene, taps reach the board and the buttons, screenshots hold the frame, and the exit
// codes hold.

#include <gtest/gtest.h>

#include "app/GameRun.h"

using namespace KorvaneTest;

namespace {

class GameEndToEndTest : public GameRunTest {};

INSTANTIATE_TEST_SUITE_P(Modes, GameEndToEndTest, ::testing::Values(RunMode::Headless, RunMode::Window), ModeName);

// The splash, the home screen, level 1 solved by tube taps with the tutorial's messages, the win
// screen a second after the last move, and the next level with the credit saved.
TEST_P(GameEndToEndTest, FirstLevelFromTheSplashToTheNextLevel) {
  std::string err;
  int rc = RunScript(
      "wait 1\n"
      "expect-text SplashCanvas/progressText 33%\n"
      "screenshot splash.png\n"
      "wait 2.8\n"
      "screenshot home.png\n"
      "tap normalModeButton\n"
      "wait 2.5\n"
      "expect-text GameCanvas/ToastView/messageText Click To Select The Block\n"
      "screenshot level1.png\n"
      "tap-tube 0\n"
      "expect-text GameCanvas/ToastView/messageText Click To Drop The Block\n"
      "tap-tube 2\n"
      "wait 1.2\n"
      "tap-tube 1\n"
      "tap-tube 2\n"
      "wait 1.2\n"
      "tap-tube 1\n"
      "tap-tube 0\n"
      "wait 1.2\n"
      "tap-tube 1\n"
      "tap-tube 2\n"
      "wait 0.9\n"
      "expect-log Level completed\n"
      "wait 1.5\n"
      "screenshot win.png\n"
      "tap nextButton\n"
      "wait 4\n"
      "expect-pref CurrentCoins 1100\n"
      "expect-pref CurrentGameLevel 2\n"
      "expect-text GameCanvas/GameView/levelImage/levelText 2\n"
      "expect-text GameCanvas/ToastView/messageText Only Same Color Block Can Be Placed On Top Of Each Other\n"
      "screenshot level2.png\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << Tail(err);
  for (const char* shot : {"splash.png", "home.png", "level1.png", "win.png", "level2.png"})
    EXPECT_GT(ColourCount(dir / "shots" / shot), 40) << shot;
  KeepShots();
}

// Undo with nothing to undo says so and spends nothing; two free tubes, a third bought with coins
// (200 off the saved balance), and a fourth refused with the limit toast.
TEST_P(GameEndToEndTest, BoostersRefuseAndBuyThroughTheCounter) {
  std::string err;
  int rc = RunScript(
      "wait 3.8\n"
      "tap normalModeButton\n"
      "wait 2.5\n"
      "tap undoButton\n"
      "wait 0.5\n"
      "expect-text GameCanvas/ToastView/messageText No undo moves available!\n"
      "expect-text GameCanvas/CoinView/coinText 1000\n"
      "wait 2.5\n"
      "tap addTubeButton\n"
      "wait 1\n"
      "tap addTubeButton\n"
      "wait 1\n"
      "tap addTubeButton\n"
      "wait 2.5\n"
      "expect-pref CurrentCoins 800\n"
      "tap addTubeButton\n"
      "wait 1\n"
      "screenshot added.png\n"
      "tap addTubeButton\n"
      "wait 0.5\n"
      "expect-text GameCanvas/ToastView/messageText Maximum Add Tube limit reached for this level!\n"
      "screenshot toast.png\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << Tail(err);
  KeepShots();
}

// Doubling on the win screen credits 200 at once, and the next button's flight of 100 keeps it
// in the saved balance: 1000 + 200 + 100.
TEST_P(GameEndToEndTest, DoublingOnTheWinScreenSurvivesTheNextCoinFlight) {
  std::string err;
  int rc = RunScript(
      "wait 3.8\n"
      "tap normalModeButton\n"
      "wait 2.5\n"
      "tap-tube 0\ntap-tube 2\nwait 1.2\n"
      "tap-tube 1\ntap-tube 2\nwait 1.2\n"
      "tap-tube 1\ntap-tube 0\nwait 1.2\n"
      "tap-tube 1\ntap-tube 2\nwait 2.8\n"
      "expect-visible GameCanvas/WinView/x2CoinButton\n"  // it fades in after the entrance
      "tap x2CoinButton\n"
      "wait 0.5\n"
      "expect-text GameCanvas/WinView/coinRewardText 200\n"
      "expect-pref CurrentCoins 1200\n"
      "wait 2.5\n"
      "tap nextButton\n"
      "wait 4\n"
      "expect-pref CurrentCoins 1300\n"
      "expect-text GameCanvas/CoinView/coinText 1300\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << Tail(err);
}

// Every fifth level hides all but the top group of each tube behind question marks.
TEST_P(GameEndToEndTest, LevelFiveIsPlayedHidden) {
  auto covered = [&](int level) {
    WritePrefs("{\"CurrentGameLevel\": " + std::to_string(level) + "}");
    std::string err;
    int rc = RunScript("wait 3.8\ntap normalModeButton\nwait 3\nscreenshot level" + std::to_string(level) +
                           ".png\ndump tree.txt\nquit\n",
                       &err);
    EXPECT_EQ(rc, 0) << Tail(err);
    std::ifstream in(dir / "shots" / "tree.txt");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
      if (line.find("/Ball/Question active=True inHierarchy=True") != std::string::npos) ++n;
    return n;
  };
  EXPECT_GT(covered(5), 0);
  EXPECT_EQ(covered(4), 0);
  EXPECT_EQ(covered(6), 0);
  KeepShots();
}

// Settings and the shop open over the screens; closing either leads home, also when the shop
// was opened from a level, and the level is still there when play is pressed again.
TEST_P(GameEndToEndTest, SettingsAndShopOpenAndCloseToHome) {
  std::string err;
  int rc = RunScript(
      "wait 3.8\n"
      "tap settingButton\n"
      "wait 0.5\n"
      "expect-text GameCanvas/SettingView/card/titleText SETTINGS\n"
      "tap GameCanvas/SettingView/card/soundRow/soundToggle\n"
      "wait 0.3\n"
      "expect-pref Sound 0\n"
      "tap GameCanvas/SettingView/card/closeButton\n"
      "wait 0.5\n"
      "tap normalModeButton\n"
      "wait 2.6\n"
      "tap GameCanvas/GameView/shopButton\n"
      "wait 0.5\n"
      "expect-log Shop button clicked - Open ShopView\n"
      "expect-text GameCanvas/ShopView/card/packs/buyBtn4/coinsText 5,000\n"
      "expect-text GameCanvas/ShopView/card/packs/buyBtn4/priceImage/priceText $50\n"
      "tap GameCanvas/ShopView/card/closeButton\n"
      "wait 0.5\n"
      "tap normalModeButton\n"
      "wait 0.5\n"
      "tap-tube 0\n"
      "expect-log First tube selected\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << Tail(err);
}

// The demo the README shows runs as it says.
TEST_P(GameEndToEndTest, TheShippedDemoScriptRuns) {
  std::string err;
  fs::copy_file(fs::path(KORVANE_SOURCE_DIR) / "scripts" / "demo.txt", dir / "demo.txt");
  std::string cmd = GameCommand("--script " + (dir / "demo.txt").string()) + " 2> " + (dir / "err.txt").string();
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << Tail(ReadFile(dir / "err.txt"));
  EXPECT_GT(ColourCount(dir / "shots" / "demo-win.png"), 40);
}

TEST_P(GameEndToEndTest, FailedExpectationExitsOneNamingTheLine) {
  std::string err;
  EXPECT_EQ(RunScript("frames 2\nexpect-text SplashCanvas/progressText 99%\nquit\n", &err), 1);
  EXPECT_NE(err.find("run.script:2:"), std::string::npos) << err;
}

TEST_P(GameEndToEndTest, MalformedScriptExitsTwo) {
  std::string err;
  EXPECT_EQ(RunScript("frames 2\nfly away\n", &err), 2);
  EXPECT_NE(err.find("run.script:2: unknown step 'fly'"), std::string::npos) << err;
}

}  // namespace
