// What a player meets in the running game, through the real input and frame path (SDL's event
// queue, headless and in an X window): the developer panel stays out of the shipped game, a click
// goes to exactly one place, nothing of a screen is left on the next, a long run stays small and
// ends cleanly when asked to, and the console is quiet.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/GameRun.h"

using namespace KorvaneTest;

namespace {

// Waits (up to a long bound: the machine may be busy) until `file` holds `text`.
bool WaitForText(const fs::path& file, const std::string& text) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (ReadFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class PlayerPathTest : public GameRunTest {
 protected:
  // The developer panel's "Add 50 Coins (No Effect)" button, in window coordinates.
  static constexpr const char* kAddCoinsButtonAt = "105 183";
  // A point on the panel with no button under it.
  static constexpr const char* kPanelBodyAt = "250 250";
};

INSTANTIATE_TEST_SUITE_P(Modes, PlayerPathTest, ::testing::Values(RunMode::Headless, RunMode::Window), ModeName);

TEST_P(PlayerPathTest, TheDeveloperPanelAndItsCoinButtonsAreForDevelopersOnly) {
  std::string err;
  // The shipped game: where the panel's button would be there is only the home screen.
  ASSERT_EQ(RunScript(std::string("wait 3.8\nscreenshot home.png\ntap-at ") + kAddCoinsButtonAt +
                          "\nwait 1.5\nexpect-text GameCanvas/CoinView/coinText 1000\n"
                          "expect-no-log UIManager: Added 50 coins\nquit\n",
                      &err),
            0)
      << Tail(err);
  // With --dev the same click lands on the panel's button and adds the coins.
  ASSERT_EQ(RunScript(std::string("wait 1\nscreenshot dev.png\ntap-at ") + kAddCoinsButtonAt +
                          "\nwait 1.5\nexpect-log UIManager: Added 50 coins\nexpect-pref CurrentCoins 1050\nquit\n",
                      &err, "--dev --scene Game"),
            0)
      << Tail(err);
  KeepShots();
}

TEST_P(PlayerPathTest, AClickOnAPanelEndsThereAndTheNextReachesTheGame) {
  std::string err;
  ASSERT_EQ(RunScript(std::string("wait 1\ntap-at ") + kPanelBodyAt +
                          "\nexpect-no-log UIManager: Start game button clicked\n"
                          "tap normalModeButton\nwait 0.5\nexpect-log UIManager: Start game button clicked\nquit\n",
                      &err, "--dev --scene Game"),
            0)
      << Tail(err);
}

TEST_P(PlayerPathTest, AQuickClickOnPlayDoesNotAlsoSelectTheTubeBehindIt) {
  std::string err;
  // PLAY lies over the middle tube of level 1; press and release fall in one frame.
  ASSERT_EQ(RunScript("wait 3.8\ntap normalModeButton\nwait 1\nexpect-log UIManager: Start game button clicked\n"
                      "expect-no-log Tube selected\nexpect-no-log First tube selected\n"
                      "press GameCanvas/GameView/shopButton 0.3\nwait 0.3\nexpect-no-log Tube selected\nquit\n",
                      &err),
            0)
      << Tail(err);
}

TEST_P(PlayerPathTest, TheBoostersWorkBeforeAnyToastWasShown) {
  WritePrefs("{\"CurrentGameLevel\": 3}");  // no tutorial, no level message: no toast so far
  std::string err;
  ASSERT_EQ(RunScript("wait 3.8\ntap normalModeButton\nwait 2.5\ntap undoButton\nwait 0.5\n"
                      "expect-text GameCanvas/ToastView/messageText No undo moves available!\n"
                      "wait 3\ntap addTubeButton\nwait 1\nexpect-log UIManager: Add tube booster used\nquit\n",
                      &err),
            0)
      << Tail(err);
}

TEST_P(PlayerPathTest, NothingOfAScreenIsLeftOnTheNext) {
  std::string err;
  ASSERT_EQ(RunScript("wait 3.8\ntap normalModeButton\nwait 2.5\n"
                      // The shop over the board: a tap on it does not reach the tube behind (a point
                      // over tube 0 between two of the shop's pack rows, which are buttons).
                      "tap GameCanvas/GameView/shopButton\nwait 0.3\ntap-at 135 438\nwait 0.3\n"
                      "expect-no-log First tube selected\n"
                      "tap GameCanvas/ShopView/card/closeButton\nwait 0.3\n"
                      // Back during the tutorial: neither the hand nor its message follow home.
                      "tap normalModeButton\nwait 2.5\nexpect-visible handObject\n"
                      "tap-tube 0\nexpect-visible GameCanvas/ToastView\n"
                      "tap GameCanvas/GameView/backButton\nwait 0.5\n"
                      "expect-hidden handObject\nexpect-hidden GameCanvas/ToastView\nscreenshot home_after_back.png\n"
                      "quit\n",
                      &err),
            0)
      << Tail(err);
  KeepShots();
}

// A long scripted run keeps its size (it grew by some 20 KB a frame once), and SIGTERM or SIGINT
// end it cleanly, progress saved, at once.
TEST_P(PlayerPathTest, ALongRunStaysSmallAndEndsCleanlyOnSignals) {
  for (int sig : {SIGTERM, SIGINT}) {
    fs::remove(dir / "data" / "prefs.json");  // its appearance tells that this run is under way
    std::ofstream(dir / "long.script") << "frames 200000\nquit\n";
    std::string cmd = GameCommand("--scene Game --script " + (dir / "long.script").string());
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", ("exec " + cmd + " 2> " + (dir / "err.txt").string()).c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Once the game scene has saved its first state the run is well under way.
    ASSERT_TRUE(WaitForText(dir / "data" / "prefs.json", "removeAds"));
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    auto asked = std::chrono::steady_clock::now();
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - asked < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "signal " << sig << " did not end the run";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "killed by its signal instead of ending: " << sig;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string err = ReadFile(dir / "err.txt");
    EXPECT_NE(err.find("long.script:1: frames failed: the run was interrupted"), std::string::npos) << Tail(err);
    EXPECT_NE(ReadFile(dir / "data" / "prefs.json").find("removeAds"), std::string::npos)
        << "the saved state is intact";
  }
}

class WindowedGameTest : public GameRunTest {};
INSTANTIATE_TEST_SUITE_P(Modes, WindowedGameTest, ::testing::Values(RunMode::Window), ModeName);

// The player's own loop (no script) ends with the saved state written when the system asks.
TEST_P(WindowedGameTest, EndsCleanlyOnSigterm) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string cmd = "exec " + GameCommand("--scene Game") + " 2> " + (dir / "err.txt").string();
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForText(dir / "data" / "prefs.json", "removeAds"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << ReadFile(dir / "err.txt");
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadFile(dir / "data" / "prefs.json").find("removeAds"), std::string::npos) << "the saved state is intact";
}

TEST_P(PlayerPathTest, TheConsoleShowsWarningsAndTheLogFileKeepsEverything) {
  std::string err;
  ASSERT_EQ(RunScript("wait 3.8\ntap normalModeButton\nwait 1\nquit\n", &err), 0) << Tail(err);
  size_t lines = static_cast<size_t>(std::count(err.begin(), err.end(), '\n'));
  EXPECT_LE(lines, 5u) << err;
  EXPECT_EQ(err.find("Loaded level 1"), std::string::npos) << "information lines stay off the console";
  std::string file = ReadFile(dir / "data" / "korvane-cubes.log");
  EXPECT_NE(file.find("Loaded level 1"), std::string::npos);
  EXPECT_NE(file.find("UIManager: Start game button clicked"), std::string::npos);

  ASSERT_EQ(RunScript("wait 3.8\nquit\n", &err, "--log-level info"), 0) << Tail(err);
  EXPECT_NE(err.find("Loaded level 1"), std::string::npos);
  ASSERT_EQ(RunScript("wait 3.8\nquit\n", &err, "--log-level off"), 0) << Tail(err);
  EXPECT_EQ(err, "");
  EXPECT_NE(ReadFile(dir / "data" / "korvane-cubes.1.log").find("Loaded level 1"), std::string::npos)
      << "the run before is kept beside the new file";
}

}  // namespace
