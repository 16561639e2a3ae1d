// korvane-cubes looked at screen by screen, headless and in a real X window: every screen and
// state in a picture (kept under build/e2e-shots/), the toasts' and price tags' text contrast
// measured on those pictures, the win screen there from its first frame, and the coins of the
// reward bursting out of the reward.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "app/ShotContrast.h"

using namespace KorvaneTest;

namespace {

// The shipped level with the most tubes (the first of them), read from the level files.
int LargestLevel() {
  int best = 1;
  size_t most = 0;
  for (int n = 1;; ++n) {
    fs::path file = fs::path(KORVANE_SOURCE_DIR) / "resources" / "Data" / "SO" / ("Level" + std::to_string(n) + ".json");
    if (!fs::exists(file)) break;
    auto j = nlohmann::json::parse(ReadFile(file), nullptr, false);
    size_t tubes = j.is_object() && j.contains("tubes") && j["tubes"].is_array() ? j["tubes"].size() : 0;
    if (tubes > most) most = tubes, best = n;
  }
  return best;
}

// Whether two screen rectangles overlap.
bool Overlap(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

class LookEndToEndTest : public GameRunTest {
 protected:
  // The toast is clear of both boosters (their badges and price tags too) in this dump.
  void ExpectToastClearOfTheBoosters(const std::string& dump) {
    auto rects = Rects(dir / "shots" / dump);
    auto toast = rects.find("GameCanvas/ToastView");
    ASSERT_NE(toast, rects.end()) << dump;
    for (const auto& [path, rect] : rects) {
      bool booster =
          path.rfind("GameCanvas/GameView/undoButton", 0) == 0 || path.rfind("GameCanvas/GameView/addTubeButton", 0) == 0;
      if (booster) {
        EXPECT_FALSE(Overlap(toast->second, rect)) << path << " in " << dump;
      }
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, LookEndToEndTest, ::testing::Values(RunMode::Headless, RunMode::Window), ModeName);

// The first level from the splash to the next level: the tutorial's and the refused undo's
// toasts, a move in flight, a completed tube, the win screen from its first frame, the coins
// leaving the reward, and the next level's two-line hint.
TEST_P(LookEndToEndTest, TheFirstLevelScreenByScreen) {
  std::string err;
  int rc = RunScript(
      "wait 1\nscreenshot splash.png\n"
      "wait 2.8\nscreenshot home.png\n"
      "tap normalModeButton\nwait 2.5\n"
      "screenshot toast_tutorial.png\ndump toast_tutorial.txt\n"
      "wait 3.5\n"  // the tutorial's message has gone
      "tap undoButton\nwait 0.5\n"
      "expect-text GameCanvas/ToastView/messageText No undo moves available!\n"
      "screenshot toast_warning.png\ndump toast_warning.txt\n"
      "tap-tube 0\nwait 0.3\ntap-tube 2\nwait 0.3\nscreenshot move_in_flight.png\nwait 0.9\n"
      "tap-tube 1\ntap-tube 2\nwait 1.2\n"
      "tap-tube 1\ntap-tube 0\nwait 1.2\n"
      "tap-tube 1\ntap-tube 2\nwait 0.95\n"
      "expect-log Level completed\nscreenshot tube_completed.png\n"
      "wait-log UIManager: Showing WinView\nscreenshot win_first_frame.png\n"
      "wait 1.5\nscreenshot win.png\ndump win.txt\n"
      "tap nextButton\nwait 0.32\nscreenshot coins_burst.png\ndump coins_burst.txt\n"
      "wait 0.8\nscreenshot coins_counting.png\n"
      "wait 3\n"
      "expect-text GameCanvas/ToastView/messageText Only Same Color Block Can Be Placed On Top Of Each Other\n"
      "screenshot toast_hint.png\ndump toast_hint.txt\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << Tail(err);
  KeepShots();
  const fs::path s = dir / "shots";
  for (const char* shot : {"toast_tutorial", "toast_warning", "toast_hint"}) {
    ExpectReadable(s / (std::string(shot) + ".png"), s / (std::string(shot) + ".txt"),
                   {"GameCanvas/ToastView/messageText"});
    ExpectToastClearOfTheBoosters(std::string(shot) + ".txt");
  }
  // The hint wraps into two lines of about equal length.
  auto hint = Rects(s / "toast_hint.txt");
  auto text = hint.at("GameCanvas/ToastView/messageText");
  EXPECT_GT(text[3], 40) << "two lines";
  EXPECT_LT(text[2], 440) << "no wider than the band allows";
  // The win screen has its content from the first frame on: not a bare backdrop.
  EXPECT_GT(ColourCount(s / "win_first_frame.png"), 60);
  EXPECT_GT(ColourCount(s / "win.png"), 60);
  // The coins spread around the reward, not around the counter.
  auto burst = Rects(s / "coins_burst.txt");
  auto icon = burst.at("GameCanvas/WinView/coinIcon");
  float cx = icon[0] + icon[2] / 2, cy = icon[1] + icon[3] / 2, sx = 0, sy = 0;
  int n = 0;
  for (int i = 0; i < 10; ++i) {
    auto it = burst.find("GameCanvas/CoinView/coin" + std::to_string(i));
    if (it == burst.end()) continue;
    sx += it->second[0] + it->second[2] / 2;
    sy += it->second[1] + it->second[3] / 2;
    ++n;
  }
  ASSERT_GT(n, 5) << "the coins are out";
  EXPECT_LT(std::hypot(sx / static_cast<float>(n) - cx, sy / static_cast<float>(n) - cy), 40)
      << "the ring's centre against the reward's";
}

// The largest board with no uses left and too few coins: the price tags, and the red toast of
// a purchase the coins do not cover.
TEST_P(LookEndToEndTest, PriceTagsAndTheErrorToastOnTheLargestBoard) {
  WritePrefs("{\"CurrentGameLevel\": " + std::to_string(LargestLevel()) +
             ", \"CurrentCoins\": 100, \"BoosterData\": \"{\\\"undoCount\\\":0,\\\"addTubeCount\\\":0}\"}");
  std::string err;
  int rc = RunScript(
      "wait 3.8\ntap normalModeButton\nwait 3.5\nscreenshot board_two_rows.png\n"
      "tap addTubeButton\nwait 0.5\n"
      "expect-text GameCanvas/ToastView/messageText Not enough coins to purchase booster!\n"
      "screenshot toast_error.png\ndump toast_error.txt\nquit\n",
      &err);
  ASSERT_EQ(rc, 0) << Tail(err);
  KeepShots();
  const fs::path s = dir / "shots";
  ExpectReadable(s / "toast_error.png", s / "toast_error.txt",
                 {"GameCanvas/ToastView/messageText", "GameCanvas/GameView/undoButton/coinImage/coinText",
                  "GameCanvas/GameView/addTubeButton/coinImage/coinText"});
  ExpectToastClearOfTheBoosters("toast_error.txt");
}

// Three added tubes on the largest board (two free, one bought), then the limit's toast with the
// add-tube button looking unavailable; and the pop-up panels over the screens.
TEST_P(LookEndToEndTest, SixInARowAndThePanels) {
  WritePrefs("{\"CurrentGameLevel\": " + std::to_string(LargestLevel()) + "}");
  std::string err;
  int rc = RunScript(
      "wait 3.8\ntap normalModeButton\nwait 3.5\n"
      "tap addTubeButton\nwait 1\ntap addTubeButton\nwait 1\ntap addTubeButton\nwait 2.5\n"
      "tap addTubeButton\nwait 1\nscreenshot three_added.png\n"
      "tap addTubeButton\nwait 0.5\n"
      "expect-text GameCanvas/ToastView/messageText Maximum Add Tube limit reached for this level!\n"
      "screenshot toast_limit.png\ndump toast_limit.txt\n"
      "tap GameCanvas/GameView/backButton\nwait 1\n"
      "tap settingButton\nwait 0.12\nscreenshot settings_opening.png\nwait 0.5\nscreenshot settings.png\n"
      "tap GameCanvas/SettingView/card/closeButton\nwait 0.6\n"
      "tap shopButton\nwait 0.6\nscreenshot shop.png\n"
      "tap GameCanvas/ShopView/card/packs/buyBtn4\nwait 0.6\nscreenshot deposit.png\n"
      "tap GameCanvas/DepositInfoUI/No_Main/Info/Channels/credit_card\nwait 0.8\nscreenshot card_form.png\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << Tail(err);
  KeepShots();
  const fs::path s = dir / "shots";
  ExpectReadable(s / "toast_limit.png", s / "toast_limit.txt", {"GameCanvas/ToastView/messageText"});
  ExpectToastClearOfTheBoosters("toast_limit.txt");
  for (const char* shot : {"three_added", "settings", "shop", "deposit", "card_form"})
    EXPECT_GT(ColourCount(s / (std::string(shot) + ".png")), 40) << shot;
}

}  // namespace
