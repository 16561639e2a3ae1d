// korvane-cubes in windows of every common shape, headless and in a real X window: one game
// per window size plays the first level to its win, moves on to the second, opens the shop,
// the deposit panel and the card form, closes them all and opens the settings, taking a
// picture and a dump of each screen. On every picture nothing is cut by the window's edge, the
// things one taps stay apart, every tube lies clear of the bars and buttons, and every text
// reads against what is drawn behind it. One more game resizes its window while a level plays
// and still finishes it.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "app/GameRun.h"
#include "app/ScreenChecks.h"

using namespace KorvaneTest;

namespace {

struct WindowCase {
  const char* name;
  int width, height;
  // Also in a real window: one of each shape (the rest differ from these in scale only, which
  // the headless runs cover at a fraction of the time).
  bool inWindow;
};

const WindowCase kWindows[] = {
    {"Phone540x960", 540, 960, true},          {"Phone720x1280", 720, 1280, false},
    {"Phone1080x1920", 1080, 1920, false},     {"Tall500x1083", 500, 1083, true},
    {"Tablet768x1024", 768, 1024, false},      {"Landscape1280x720", 1280, 720, true},
    {"Landscape1920x1080", 1920, 1080, false},
};

std::vector<std::tuple<RunMode, WindowCase>> Runs() {
  std::vector<std::tuple<RunMode, WindowCase>> out;
  for (const WindowCase& c : kWindows) out.emplace_back(RunMode::Headless, c);
  for (const WindowCase& c : kWindows)
    if (c.inWindow) out.emplace_back(RunMode::Window, c);
  return out;
}

// Level 1 solved from the home screen by the taps a player makes.
constexpr const char* kSolveLevelOne =
    "tap-tube 0\nwait 0.3\ntap-tube 2\nwait 1.2\n"
    "tap-tube 1\ntap-tube 2\nwait 1.2\n"
    "tap-tube 1\ntap-tube 0\nwait 1.2\n"
    "tap-tube 1\ntap-tube 2\n"
    "wait-log UIManager: Showing WinView\nwait 1.5\n";

const std::vector<std::string> kTopBar = {"GameCanvas/GameView/backButton", "GameCanvas/GameView/resetButton",
                                          "GameCanvas/GameView/levelImage", "GameCanvas/GameView/shopButton",
                                          "GameCanvas/CoinView"};

// The game screen's bars, buttons and toast, which stay apart.
std::vector<std::string> GameScreenBlocks() {
  std::vector<std::string> b = kTopBar;
  for (const char* x : {"GameCanvas/GameView/undoButton", "GameCanvas/GameView/addTubeButton", "GameCanvas/ToastView"})
    b.push_back(x);
  return b;
}

// What no tube may lie under: those, and the boosters' badges and price tags.
std::vector<std::string> TubeBlockers() {
  std::vector<std::string> b = GameScreenBlocks();
  for (const char* x : {"GameCanvas/GameView/undoButton/countImage", "GameCanvas/GameView/addTubeButton/countImage",
                        "GameCanvas/GameView/undoButton/coinImage", "GameCanvas/GameView/addTubeButton/coinImage"})
    b.push_back(x);
  return b;
}

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// One game run in a folder of its own, headless or in a window on a private X server.
class SizedRun {
 public:
  explicit SizedRun(RunMode mode) : dir(MakeRunFolder("korvane_sizes_")), mode_(mode) {}
  ~SizedRun() {
    x_.Stop();
    fs::remove_all(dir);
  }
  SizedRun(const SizedRun&) = delete;
  SizedRun& operator=(const SizedRun&) = delete;

  bool windowed() const { return mode_ == RunMode::Window; }
  // Room for the largest window of the table.
  bool StartDisplay(std::string& error) { return !windowed() || x_.Start(error, "2000x2000x24"); }

  int RunScript(const std::string& script, std::string& err) {
    std::ofstream(dir / "run.script") << script;
    std::string env = windowed() ? "env DISPLAY=" + x_.display() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                                       WindowedSanitizerOptions() + " "
                                 : "";
    std::string cmd = env + std::string(KORVANE_BINARY_DIR) + "/korvane-cubes" + (windowed() ? "" : " --headless") +
                      " --data-dir " + (dir / "data").string() + " --screenshot-dir " + (dir / "shots").string() +
                      " --resources " + KORVANE_SOURCE_DIR + "/resources --seed 7" +
                      // Every frame is drawn in a window: half as many of them.
                      (windowed() ? " --fixed-dt 0.0333" : "") + " --script " + (dir / "run.script").string() + " > " +
                      (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    err = ReadFile(dir / "err.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // The pictures stay in the build folder for a person to look at.
  void KeepShots(const std::string& test) const {
    CopyPictures(dir / "shots",
                 fs::path(KORVANE_BINARY_DIR) / "e2e-shots" / "sizes" / (windowed() ? "window" : "headless"), test);
  }

  ScreenShot Shot(const std::string& name) const {
    return ScreenShot(dir / "shots" / (name + ".png"), dir / "shots" / (name + ".txt"));
  }

  fs::path dir;

 private:
  RunMode mode_;
  XServer x_;
};

std::string Take(const std::string& name) { return "screenshot " + name + ".png\ndump " + name + ".txt\n"; }

class WindowSizesTest : public ::testing::TestWithParam<std::tuple<RunMode, WindowCase>> {};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<RunMode, WindowCase>>& info) {
  return std::string(std::get<0>(info.param) == RunMode::Headless ? "Headless_" : "Window_") +
         std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizesTest, ::testing::ValuesIn(Runs()), CaseName);

TEST_P(WindowSizesTest, EveryScreenFitsReadsAndTakesItsTaps) {
  const WindowCase& win = std::get<1>(GetParam());
  SizedRun run(std::get<0>(GetParam()));
  std::string error;
  ASSERT_TRUE(run.StartDisplay(error)) << error;
  std::string script = "window " + std::to_string(win.width) + " " + std::to_string(win.height) + "\n" + "wait 1\n" +
                       Take("splash") + "wait 2.8\n" + Take("home") + "tap normalModeButton\nwait 2.5\n" +
                       Take("level1") + kSolveLevelOne + Take("win") + "tap nextButton\nwait 0.32\n" + Take("burst") +
                       "wait 3.6\n" + Take("level2") + "tap GameCanvas/GameView/shopButton\nwait 0.6\n" + Take("shop") +
                       "tap GameCanvas/ShopView/card/packs/buyBtn4\nwait 0.6\n" + Take("deposit") +
                       "tap GameCanvas/DepositInfoUI/No_Main/Info/Channels/credit_card\nwait 0.8\n" + Take("card") +
                       "tap GameCanvas/CreditCardUI/No_Main/_OnClose_\nwait 0.6\n"
                       "tap GameCanvas/DepositInfoUI/No_Main/OnClose\nwait 0.6\n"
                       "tap GameCanvas/ShopView/card/closeButton\nwait 0.6\n" +
                       Take("home_again") + "tap settingButton\nwait 0.6\n" + Take("settings") + "quit\n";
  std::string err;
  ASSERT_EQ(run.RunScript(script, err), 0) << err;
  run.KeepShots(win.name);

  {
    ScreenShot s = run.Shot("home");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.width(), win.width);
    EXPECT_EQ(s.height(), win.height);
    s.ExpectNothingCut({"GameCanvas/HomeView", "GameCanvas/CoinView"}, {"/coin"});
    s.ExpectApart({"GameCanvas/HomeView/title", "GameCanvas/HomeView/normalModeButton",
                   "GameCanvas/HomeView/settingButton", "GameCanvas/HomeView/shopButton",
                   "GameCanvas/HomeView/settingButtonLabel", "GameCanvas/HomeView/shopButtonLabel",
                   "GameCanvas/HomeView/shelf", "GameCanvas/HomeView/LogoCube2", "GameCanvas/CoinView"});
    s.ExpectTextsReadable({"GameCanvas/HomeView", "GameCanvas/CoinView"});
  }
  {
    ScreenShot s = run.Shot("splash");
    ASSERT_TRUE(s.ok());
    s.ExpectNothingCut({"SplashCanvas"});
    s.ExpectTextsReadable({"SplashCanvas"});
  }
  for (const char* level : {"level1", "level2"}) {
    ScreenShot s = run.Shot(level);
    ASSERT_TRUE(s.ok()) << level;
    s.ExpectNothingCut({"GameCanvas/GameView", "GameCanvas/CoinView", "GameCanvas/ToastView"}, {"/coin"});
    s.ExpectApart(GameScreenBlocks());
    s.ExpectTubesTappable(TubeBlockers(), 3);
    s.ExpectTextsReadable({"GameCanvas/GameView", "GameCanvas/CoinView", "GameCanvas/ToastView"});
  }
  {
    ScreenShot s = run.Shot("win");
    ASSERT_TRUE(s.ok());
    s.ExpectNothingCut({"GameCanvas/WinView", "GameCanvas/CoinView"}, {"confetti", "/coin", "/glow"});
    s.ExpectApart({"GameCanvas/WinView/stars", "GameCanvas/WinView/titleImage", "GameCanvas/WinView/movesText",
                   "GameCanvas/WinView/coinIcon", "GameCanvas/WinView/nextButton", "GameCanvas/WinView/x2CoinButton",
                   "GameCanvas/CoinView"});
    s.ExpectApart(
        {"GameCanvas/WinView/coinRewardText", "GameCanvas/WinView/movesText", "GameCanvas/WinView/nextButton"});
    s.ExpectTextsReadable({"GameCanvas/WinView", "GameCanvas/CoinView"});
  }
  // The reward's coins burst out of the reward itself, whatever the window.
  {
    ScreenShot s = run.Shot("burst");
    ASSERT_TRUE(s.ok());
    const DumpItem* icon = s.Find("GameCanvas/WinView/coinIcon");
    ASSERT_TRUE(icon && icon->rect);
    float cx = (*icon->rect)[0] + (*icon->rect)[2] / 2, cy = (*icon->rect)[1] + (*icon->rect)[3] / 2, sx = 0, sy = 0;
    int n = 0;
    for (const DumpItem* coin : s.Visible({"GameCanvas/CoinView"}))
      if (coin->path.find("CoinView/coin") != std::string::npos && coin->path.find("coinT") == std::string::npos) {
        sx += (*coin->rect)[0] + (*coin->rect)[2] / 2;
        sy += (*coin->rect)[1] + (*coin->rect)[3] / 2;
        ++n;
      }
    ASSERT_GT(n, 5) << "the coins are out";
    // 40 canvas units, in this window's pixels (the icon is 92 units across).
    EXPECT_LT(std::hypot(sx / static_cast<float>(n) - cx, sy / static_cast<float>(n) - cy), 40 * (*icon->rect)[2] / 92)
        << "the ring's centre against the reward's";
  }
  struct Panel {
    const char* shot;
    const char* root;
    const char* card;
  };
  for (const Panel& p : {Panel{"shop", "GameCanvas/ShopView", "GameCanvas/ShopView/card"},
                         Panel{"deposit", "GameCanvas/DepositInfoUI", "GameCanvas/DepositInfoUI/No_Main"},
                         Panel{"card", "GameCanvas/CreditCardUI", "GameCanvas/CreditCardUI/No_Main"},
                         Panel{"settings", "GameCanvas/SettingView", "GameCanvas/SettingView/card"}}) {
    ScreenShot s = run.Shot(p.shot);
    ASSERT_TRUE(s.ok()) << p.shot;
    s.ExpectNothingCut({p.card, "GameCanvas/CoinView"}, {"/coin"});
    s.ExpectButtonsApart(p.card);
    s.ExpectApart({p.card, "GameCanvas/CoinView"});
    s.ExpectTextsReadable({p.card});
  }
  // Back home from a level through the shop: the home screen, not the level's tubes behind it.
  {
    ScreenShot s = run.Shot("home_again");
    ASSERT_TRUE(s.ok());
    s.ExpectTextsReadable({"GameCanvas/HomeView"});
  }
}

// A level played in a window that is resized twice under it, to landscape and to a tall phone,
// while a tube is lifted and while its cubes fly: the board follows each time, every tube stays
// tappable, and the level is won by the remaining taps.
class ResizeWhilePlayingTest : public ::testing::TestWithParam<RunMode> {};

INSTANTIATE_TEST_SUITE_P(Modes, ResizeWhilePlayingTest, ::testing::Values(RunMode::Headless, RunMode::Window),
                         ModeName);

TEST_P(ResizeWhilePlayingTest, TheBoardFollowsTheWindowAndTheLevelIsWon) {
  SizedRun run(GetParam());
  std::string error;
  ASSERT_TRUE(run.StartDisplay(error)) << error;
  std::string script = std::string("wait 3.8\ntap normalModeButton\nwait 2.5\n") +
                       "tap-tube 0\nwait 0.1\nwindow 1280 720\nwait 0.3\n" + Take("landscape") +
                       "tap-tube 2\nwait 0.2\nwindow 500 1083\nwait 1.2\n" + Take("tall") +
                       "tap-tube 1\ntap-tube 2\nwait 1.2\n"
                       "tap-tube 1\ntap-tube 0\nwait 1.2\n"
                       "tap-tube 1\ntap-tube 2\n"
                       "wait-log UIManager: Showing WinView\nquit\n";
  std::string err;
  ASSERT_EQ(run.RunScript(script, err), 0) << err;
  run.KeepShots("Resized");
  for (const char* shot : {"landscape", "tall"}) {
    ScreenShot s = run.Shot(shot);
    ASSERT_TRUE(s.ok()) << shot;
    s.ExpectNothingCut({"GameCanvas/GameView", "GameCanvas/CoinView"}, {"/coin"});
    s.ExpectApart(GameScreenBlocks());
    s.ExpectTubesTappable(TubeBlockers(), 3);
  }
  EXPECT_EQ(run.Shot("landscape").width(), 1280);
  EXPECT_EQ(run.Shot("tall").height(), 1083);
}

}  // namespace
