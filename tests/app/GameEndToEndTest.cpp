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

TEST_F(GameEndToEndTest, SplashThenGameThenTheFirstLevelWonAndTheNextShown) {
  std::string err;
  int rc = RunScript(
      "wait 1\n"
      "expect-text SplashCanvas/progressText 33%\n"
      "screenshot splash.png\n"
      "wait 3\n"
      "expect-text GameCanvas/LevelPill/levelText Level 1\n"
      "tap-tube 0\n"
      "tap-tube 2\n"
      "expect-log PreviewBoard: moved from tube 0 to tube 2\n"
      "screenshot game.png\n"
      "tap-tube 1\n"
      "tap-tube 2\n"
      "tap-tube 1\n"
      "tap-tube 0\n"
      "tap-tube 1\n"
      "tap-tube 2\n"
      "expect-log PreviewBoard: level complete in 4 moves\n"
      "expect-text statusText Level complete!\n"
      "wait 2\n"
      "expect-text GameCanvas/LevelPill/levelText Level 2\n"
      "tap settingsButton\n"
      "expect-pref Music 0\n"
      "dump tree.txt\n"
      "quit\n",
      &err);
  ASSERT_EQ(rc, 0) << err;
  EXPECT_GT(ColourCount(dir / "shots" / "splash.png"), 40);
  EXPECT_GT(ColourCount(dir / "shots" / "game.png"), 40);
  EXPECT_TRUE(fs::exists(dir / "data" / "prefs.json")) << "the toggle saved the prefs";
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
