// korvane-cubes itself, headless, driven by scripts: the splash hands over to the game scene,
// taps reach the board and the buttons, screenshots hold the frame, and the exit codes hold.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class GameEndToEndTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The process id keeps runs from two build folders at once out of each other's way.
    dir = fs::temp_directory_path() / ("korvane_e2e_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int RunScript(const std::string& script, std::string* err = nullptr) {
    std::ofstream(dir / "run.script") << script;
    std::string cmd = std::string(KORVANE_BINARY_DIR) + "/korvane-cubes --headless --script " +
                      (dir / "run.script").string() + " --data-dir " + (dir / "data").string() +
                      " --screenshot-dir " + (dir / "shots").string() + " --resources " + KORVANE_SOURCE_DIR +
                      "/resources --seed 7 > " + (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    if (err) {
      std::ifstream f(dir / "err.txt");
      std::stringstream ss;
      ss << f.rdbuf();
      *err = ss.str();
    }
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
};

// Distinct colours in a PNG, coarsely binned: a blank frame has one or two.
int ColourCount(const fs::path& png) {
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  if (!raw) return 0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  std::vector<bool> seen(4096);
  int n = 0;
  auto* px = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < s->h; y += 2)
    for (int x = 0; x < s->w; x += 2) {
      Uint8* p = px + y * s->pitch + x * 4;
      int bin = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
      if (!seen[static_cast<size_t>(bin)]) seen[static_cast<size_t>(bin)] = true, ++n;
    }
  SDL_FreeSurface(s);
  return n;
}

// Screenshots of the runs stay in the build folder for a person to look at.
void KeepShots(const fs::path& from) {
  fs::path to = fs::path(KORVANE_BINARY_DIR) / "e2e-shots";
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const auto& e : fs::directory_iterator(from, ec)) fs::copy_file(e.path(), to / e.path().filename(),
                                                                       fs::copy_options::overwrite_existing, ec);
}

// The splash, the home screen, level 1 solved by tube taps with the tutorial's messages, the win
// screen a second after the last move, and the next level with the credit saved.
TEST_F(GameEndToEndTest, FirstLevelFromTheSplashToTheNextLevel) {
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
  ASSERT_EQ(rc, 0) << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
  for (const char* shot : {"splash.png", "home.png", "level1.png", "win.png", "level2.png"})
    EXPECT_GT(ColourCount(dir / "shots" / shot), 40) << shot;
  KeepShots(dir / "shots");
}

// Undo with nothing to undo says so and spends nothing; two free tubes, a third bought with coins
// (200 off the saved balance), and a fourth refused with the limit toast.
TEST_F(GameEndToEndTest, BoostersRefuseAndBuyThroughTheCounter) {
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
  ASSERT_EQ(rc, 0) << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
  KeepShots(dir / "shots");
}

// Doubling on the win screen credits 200 at once, and the next button's flight of 100 keeps it
// in the saved balance: 1000 + 200 + 100.
TEST_F(GameEndToEndTest, DoublingOnTheWinScreenSurvivesTheNextCoinFlight) {
  std::string err;
  int rc = RunScript(
      "wait 3.8\n"
      "tap normalModeButton\n"
      "wait 2.5\n"
      "tap-tube 0\ntap-tube 2\nwait 1.2\n"
      "tap-tube 1\ntap-tube 2\nwait 1.2\n"
      "tap-tube 1\ntap-tube 0\nwait 1.2\n"
      "tap-tube 1\ntap-tube 2\nwait 2.4\n"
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
  ASSERT_EQ(rc, 0) << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
}

// Every fifth level hides all but the top group of each tube behind question marks.
TEST_F(GameEndToEndTest, LevelFiveIsPlayedHidden) {
  auto covered = [&](int level) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "prefs.json") << "{\"CurrentGameLevel\": " << level << "}";
    std::string err;
    int rc = RunScript("wait 3.8\ntap normalModeButton\nwait 3\nscreenshot level" + std::to_string(level) +
                           ".png\ndump tree.txt\nquit\n",
                       &err);
    EXPECT_EQ(rc, 0) << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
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
  KeepShots(dir / "shots");
}

// The settings and shop stand-ins open over the screens and close back to where the player was.
TEST_F(GameEndToEndTest, SettingsAndShopOpenAndCloseBack) {
  std::string err;
  int rc = RunScript(
      "wait 3.8\n"
      "tap settingButton\n"
      "wait 0.3\n"
      "expect-text GameCanvas/SettingView/card/titleText Settings\n"
      "tap closeButton\n"
      "wait 0.3\n"
      "tap normalModeButton\n"
      "wait 2.6\n"
      "tap GameCanvas/GameView/shopButton\n"
      "wait 0.3\n"
      "expect-log Shop button clicked - Open ShopView\n"
      "expect-text GameCanvas/ShopView/card/titleText Coin Shop\n"
      "tap GameCanvas/ShopView/card/closeButton\n"
      "wait 0.3\n"
      "tap-tube 0\n"
      "expect-log First tube selected\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
}

TEST_F(GameEndToEndTest, FailedExpectationExitsOneNamingTheLine) {
  std::string err;
  EXPECT_EQ(RunScript("frames 2\nexpect-text SplashCanvas/progressText 99%\nquit\n", &err), 1);
  EXPECT_NE(err.find("run.script:2:"), std::string::npos) << err;
}

TEST_F(GameEndToEndTest, MalformedScriptExitsTwo) {
  std::string err;
  EXPECT_EQ(RunScript("frames 2\nfly away\n", &err), 2);
  EXPECT_NE(err.find("run.script:2: unknown step 'fly'"), std::string::npos) << err;
}

}  // namespace
