/*
 * Runs short text scripts through a ScriptRunner against a small scene and checks the result code,
 * the message and what the scene saw. A script's steps become input that travels through the
 * headless SDL app into the world, where the button, the input field or a small watcher component
 * records it for the test to compare. A script is parsed whole first: a bad line gives kMalformed
 * before a step has run, otherwise steps run in order until one fails, a quit step or the end.
 * World and runner live for one test, so when a test calls Run twice the second call builds on the
 * taps, text and scroll position the first one left.
 */
#include "script/ScriptRunner.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <fstream>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdl/PngFile.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace Engine;
using Korvane::App::ParseScript;
using Korvane::App::ScriptRunner;

namespace {

// A headless window the runner's events travel through.
struct HeadlessApp {
  Sdl::SdlApp app;
  HeadlessApp() {
    Sdl::SdlAppConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    cfg.drawEveryFrame = false;
    std::string error;
    // A constructor can't use googletest's fatal assertions, which return from the function, so a
    // failed Init is recorded as a non-fatal failure and the test carries on to its own checks.
    if (!app.Init(cfg, error)) ADD_FAILURE() << error;
  }
};

// A tiny scene: a play button that counts taps into coinText and a pref, a digits-only field,
// and two world "tubes".
class ScriptRunnerTest : public ::testing::Test {
 protected:
  // Declaration order matters here: runner is built from w and sdl.app, so both must stay above
  // it. Members are destroyed in reverse, so the runner goes first and the world last.
  TestWorld w;
  HeadlessApp sdl;
  int taps = 0;
  std::vector<GameObject*> tubes;
  // The third argument is the length of a frame in seconds. Durations in scripts turn into frames
  // through it: 0.5 s is 30 frames.
  ScriptRunner runner{w, sdl.app, 1.0f / 60.0f};
  // Set in SetUp after the button's listener is made; the listener reads it through this at click
  // time, so it must be set before the first script runs.
  Text* coins = nullptr;
  std::filesystem::path outDir;

  void SetUp() override {
    Debug::SetConsole(false);
    sdl.app.Attach(w);
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the name, so the folder is removed both before and after each test.
    // Nothing here creates it again: the screenshot and dump tests depend on the runner doing so.
    outDir = std::filesystem::temp_directory_path() / ("korvane_script_" + std::to_string(getpid()));
    std::filesystem::remove_all(outDir);
    runner.screenshotDir = outDir.string();
    w.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    auto& canvas = w.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    auto& home = w.CreateGameObject("HomeView", &canvas.transform());
    home.AddComponent<RectTransform>().Stretch();
    auto& btn = w.CreateGameObject("normalModeButton", &home.transform());
    // In the 540x960 window the centre is (270, 480), so the button's centre lands at (270, 380)
    // and it covers x 170 to 370 and y 340 to 420, counted from the bottom. The tap-at and dump
    // tests rely on these numbers.
    btn.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, -100}, {200, 80});
    btn.AddComponent<Image>();
    // Leaves a trace for each kind of expectation: the first tap gives the text "100", the pref
    // 100 and the log line "HomeView: play tapped 1", the second gives 200 and "tapped 2".
    btn.AddComponent<Button>().onClick.AddListener([this] {
      ++taps;
      coins->text = std::to_string(100 * taps);
      w.prefs().SetInt("CurrentCoins", 100 * taps);
      Debug::Log("HomeView: play tapped {0}", taps);
    });
    auto& coinObj = w.CreateGameObject("coinText", &home.transform());
    coinObj.AddComponent<RectTransform>().Place({0.5f, 1}, {0, -40}, {200, 50});
    coins = &coinObj.AddComponent<Text>();
    coins->text = "0";
    auto& fieldObj = w.CreateGameObject("cardNumber", &home.transform());
    fieldObj.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 100}, {300, 60});
    fieldObj.AddComponent<Image>();
    auto& shown = w.CreateGameObject("Text", &fieldObj.transform());
    shown.AddComponent<RectTransform>().Stretch();
    shown.AddComponent<Text>();
    auto& field = fieldObj.AddComponent<InputField>();
    // Returning '\0' drops the character, so "4a1 1-1" leaves 4111 in the field.
    field.onValidateInput = [](const std::string&, int, char c) { return (c >= '0' && c <= '9') ? c : '\0'; };

    for (int i = 0; i < 2; ++i) {
      auto& t = w.CreateGameObject("Tube" + std::to_string(i));
      // Tube 0 stands at x -1 and tube 1 at x 1, so a tap on the wrong one shows up in the
      // pointer's position.
      t.transform().localPosition = {i == 0 ? -1.0f : 1.0f, 0, 0};
      tubes.push_back(&t);
    }
    // An index outside the list gives nullptr, which the runner reports as "no tube at index 7" in
    // the failure cases.
    runner.tubeAt = [this](int i) -> GameObject* {
      return i >= 0 && i < static_cast<int>(tubes.size()) ? tubes[static_cast<size_t>(i)] : nullptr;
    };
    // Stands in for a camera: 96 pixels to a world unit around the window's centre. Tube 0 maps to
    // (174, 480) and tube 1 to (366, 480), both above the button's top edge at 420.
    runner.worldPoint = [](GameObject& g) -> std::optional<Vector2> {
      Vector3 p = g.transform().position();
      return Vector2{270 + p.x * 96, 480 + p.y * 96};
    };
    // One frame passes before a script starts, so tests that count frames must take their starting
    // value after SetUp, not assume zero.
    w.Frames(1);
  }
  void TearDown() override {
    // Detach while both the app and the world are still alive; the members are destroyed after
    // TearDown.
    sdl.app.Detach();
    std::filesystem::remove_all(outDir);
  }

  // The name given here is the prefix of the runner's messages, so tests look for
  // "t.script:<line>:" in them.
  int Run(const std::string& script) { return runner.Run(script, "t.script"); }
};

TEST_F(ScriptRunnerTest, TapGoesThroughTheEventSystem) {
  // The same button is reached by its bare name and by its full path, hence two taps.
  EXPECT_EQ(Run("tap normalModeButton\ntap Canvas/HomeView/normalModeButton\n"), ScriptRunner::kPassed) << runner.message();
  EXPECT_EQ(taps, 2);
}

TEST_F(ScriptRunnerTest, ExpectationsThatHold) {
  const char* script =
      "# a comment line\n"
      "tap normalModeButton   # trailing comment\n"
      "expect-text coinText 100\n"
      "expect-text Canvas/HomeView/coinText 100\n"
      "expect-text-has coinText 10\n"
      "expect-log HomeView: play tapped 1\n"
      "expect-pref CurrentCoins 100\n"
      "expect-pref Missing <absent>\n"
      "wait 0.5\n"
      "frames 3\n"
      "quit\n"
      "expect-text coinText never reached\n";
  // Taken after SetUp's own frame, so the difference below counts the script's frames alone.
  int before = w.time().frameCount;
  EXPECT_EQ(Run(script), ScriptRunner::kPassed) << runner.message();
  EXPECT_TRUE(runner.quitRequested());
  // The tap takes 1 frame, wait 0.5 takes 30 and frames 3 takes 3, 34 in all; the expect steps add
  // none. The step after quit would fail if it were reached, so passing also proves that quit ends
  // the run.
  EXPECT_EQ(w.time().frameCount - before, 1 + 30 + 3) << "a tap is one frame: the pointer jumps there and clicks";
}

struct FailCase {
  const char* name;
  const char* script;
  // Counted from 1 within the script, as the runner's message gives it.
  int line;
  // A fragment of the message, enough to tell the reason for this failure from the others.
  const char* says;
};

class ScriptFailTest : public ScriptRunnerTest, public ::testing::WithParamInterface<FailCase> {};

// A failure at run time must give kFailed, not kMalformed, and the message must carry both the
// line and the reason. In "after_passes" two steps succeed first, so the line reported is 3.
TEST_P(ScriptFailTest, StopsAtTheFirstFailureNamingTheLine) {
  const FailCase& c = GetParam();
  EXPECT_EQ(Run(c.script), ScriptRunner::kFailed);
  EXPECT_NE(runner.message().find("t.script:" + std::to_string(c.line) + ":"), std::string::npos) << runner.message();
  EXPECT_NE(runner.message().find(c.says), std::string::npos) << runner.message();
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptFailTest,
    ::testing::Values(FailCase{"text", "frames 1\nexpect-text coinText 5\n", 2, "shows '0'"},
                      FailCase{"text_has", "frames 1\nexpect-text-has coinText 5\n", 2, "without '5'"},
                      FailCase{"log", "expect-log nobody wrote this\n", 1, "no log line"},
                      FailCase{"pref", "tap normalModeButton\nexpect-pref CurrentCoins 200\n", 2, "is 100"},
                      FailCase{"missing_object", "tap noSuchButton\n", 1, "no active object"},
                      FailCase{"missing_tube", "tap-tube 7\n", 1, "no tube at index 7"},
                      FailCase{"no_field", "type coinText 123\n", 1, "no input field"},
                      FailCase{"after_passes", "frames 1\nexpect-text coinText 0\nexpect-text coinText 1\n", 3, "shows"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptRunnerTest, TypeGoesThroughTheKeystrokeFilter) {
  // All that follows the object's name is typed, the space included. The field's filter then drops
  // the a, the space and the hyphen, leaving 4111.
  EXPECT_EQ(Run("type cardNumber 4a1 1-1\nexpect-text Canvas/HomeView/cardNumber/Text 4111\n"), ScriptRunner::kPassed)
      << runner.message();
  EXPECT_EQ(w.Find("cardNumber")->GetComponent<InputField>()->text(), "4111");
}

// Records the frame of every text keystroke and every field change.
struct TypingWatch : Component {
  // One entry per text event, so equal neighbours mean keys that arrived in the same frame and
  // neighbours one apart mean a key a frame.
  std::vector<int> keyFrames;
  void Update() override {
    for (const auto& e : world().input().events())
      if (e.kind == InputEvent::Kind::Text) keyFrames.push_back(Time::frameCount());
  }
};

TEST_F(ScriptRunnerTest, TypeSendsAKeyAFrameAndTypeFastAllInOne) {
  auto& watch = w.CreateGameObject("watch").AddComponent<TypingWatch>();
  auto* field = w.Find("cardNumber")->GetComponent<InputField>();
  std::vector<std::string> changes;
  // Subscribed once for both runs and not cleared between them, so the list ends up holding the
  // typing of "412" followed by that of "34".
  auto sub = field->onValueChanged.Subscribe([&](const std::string& t) { changes.push_back(t); });
  ASSERT_EQ(Run("type cardNumber 412\n"), ScriptRunner::kPassed) << runner.message();
  ASSERT_EQ(watch.keyFrames.size(), 3u);
  EXPECT_EQ(watch.keyFrames[1], watch.keyFrames[0] + 1);
  EXPECT_EQ(watch.keyFrames[2], watch.keyFrames[1] + 1);
  // Cleared so that the entries checked next belong to type-fast alone.
  watch.keyFrames.clear();
  ASSERT_EQ(Run("type-fast cardNumber 34\n"), ScriptRunner::kPassed) << runner.message();
  ASSERT_EQ(watch.keyFrames.size(), 2u);
  EXPECT_EQ(watch.keyFrames[0], watch.keyFrames[1]);
  // Every key a change of its own, one frame or many.
  EXPECT_EQ(changes, (std::vector<std::string>{"4", "41", "412", "4123", "41234"}));
}

TEST_F(ScriptRunnerTest, KeysByTheirNamesAndChords) {
  struct KeyLog : Component {
    std::vector<std::pair<Key, bool>> downs;  // the key and whether Shift was held
    void Update() override {
      for (const auto& e : world().input().events())
        if (e.kind == InputEvent::Kind::KeyDown) downs.emplace_back(e.key, e.shift);
    }
  };
  auto& log = w.CreateGameObject("keys").AddComponent<KeyLog>();
  ASSERT_EQ(Run("key Tab\nkey Shift+Tab\nkey Escape\nkey AC_Back\nkey Ctrl+Z\n"), ScriptRunner::kPassed)
      << runner.message();
  // A chord sends its modifier as a key press of its own, ahead of the main key: Shift+Tab gives
  // LeftShift, then Tab with shift set. Escape coming next without shift shows that the modifier
  // was let go after the chord.
  EXPECT_EQ(log.downs, (std::vector<std::pair<Key, bool>>{{Key::Tab, false},
                                                           {Key::LeftShift, true},
                                                           {Key::Tab, true},
                                                           {Key::Escape, false},
                                                           {Key::AcBack, false},
                                                           {Key::LeftControl, false},
                                                           {Key::Z, false}}));
}

TEST_F(ScriptRunnerTest, PadStepsPressAControllerThroughSdl) {
  struct PadLog : Component {
    std::vector<std::pair<PadButton, bool>> seen;
    void Update() override {
      for (const auto& e : world().input().events())
        if (e.kind == InputEvent::Kind::PadDown || e.kind == InputEvent::Kind::PadUp)
          seen.emplace_back(e.pad, e.kind == InputEvent::Kind::PadDown);
    }
  };
  auto& log = w.CreateGameObject("pad").AddComponent<PadLog>();
  ASSERT_EQ(Run("pad A\npad StickDown\npad Start\n"), ScriptRunner::kPassed) << runner.message();
  EXPECT_TRUE(sdl.app.hasVirtualPad());
  // Each pad step yields a press and then a release of the same button. StickDown tilts a stick,
  // yet reaches the game as DpadDown, so stick and pad steer alike.
  EXPECT_EQ(log.seen, (std::vector<std::pair<PadButton, bool>>{{PadButton::A, true},
                                                               {PadButton::A, false},
                                                               {PadButton::DpadDown, true},
                                                               {PadButton::DpadDown, false},
                                                               {PadButton::Start, true},
                                                               {PadButton::Start, false}}));
  EXPECT_EQ(w.input().lastDevice(), InputDevice::Gamepad);
}

TEST_F(ScriptRunnerTest, APastedCardNumberComesFromTheDesktopsClipboardThroughTheFilter) {
  // The tap gives the field focus so that the paste lands there. The filter strips the space and
  // hyphen between the groups, leaving 16 digits.
  EXPECT_EQ(Run("clipboard 4111 1111-1111 1111\ntap cardNumber\nkey LeftControl+V\n"
                "expect-text Canvas/HomeView/cardNumber/Text 4111111111111111\n"),
            ScriptRunner::kPassed)
      << runner.message();
  // The clipboard still holds the unfiltered text, as the filter belongs to the field. SDL hands
  // out an allocated copy, which the caller must release with SDL_free.
  char* desktop = SDL_GetClipboardText();
  EXPECT_STREQ(desktop, "4111 1111-1111 1111") << "SDL's clipboard is the one the game reads";
  SDL_free(desktop);
}

TEST_F(ScriptRunnerTest, TheMouseWheelScrollsTheViewUnderThePointer) {
  auto& view = w.CreateGameObject("list", &w.Find("Canvas")->transform());
  view.AddComponent<RectTransform>().Place({0.5f, 0}, {0, 150}, {300, 200});
  view.AddComponent<Image>();
  auto& scroll = view.AddComponent<ScrollRect>();
  auto& content = w.CreateGameObject("content", &view.transform());
  auto& ct = content.AddComponent<RectTransform>();
  // The content is 600 high in a view of 200, which leaves 400 to scroll through.
  ct.Place({0.5f, 1}, {0, 0}, {300, 600});
  scroll.content = ct;
  w.Frames(1);
  EXPECT_EQ(Run("scroll list -3\n"), ScriptRunner::kPassed) << runner.message();
  EXPECT_NEAR(ct.anchoredPosition.y, 3 * scroll.scrollSensitivity, 0.01f) << "three notches towards the player";
  EXPECT_EQ(Run("scroll list 1\n"), ScriptRunner::kPassed) << runner.message();
  // Scrolling is relative: three notches one way and one back leave two, as the position carries
  // over from the first run.
  EXPECT_NEAR(ct.anchoredPosition.y, 2 * scroll.scrollSensitivity, 0.01f);
}

TEST_F(ScriptRunnerTest, KeyPressIsSeenForOneFrame) {
  struct KeyWatch : Component {
    int downs = 0;
    void Update() override { downs += Input::GetKeyDown(Key::S) ? 1 : 0; }
  };
  auto& watch = w.CreateGameObject("watch").AddComponent<KeyWatch>();
  EXPECT_EQ(Run("key S\nkey S\n"), ScriptRunner::kPassed);
  // Two steps must count exactly 2. A press seen for longer than one frame would count more, and a
  // key not released between the steps would not go down a second time.
  EXPECT_EQ(watch.downs, 2);
}

TEST_F(ScriptRunnerTest, TapTubeTapsTheTubesScreenPoint) {
  struct TapWatch : Component {
    // Keeps the position of the latest press, so the second tap in this test overwrites the first.
    Vector3 at;
    void Update() override {
      if (Input::GetMouseButtonDown(0)) at = Input::mousePosition();
    }
  };
  auto& watch = w.CreateGameObject("watch").AddComponent<TapWatch>();
  EXPECT_EQ(Run("tap-tube 1\n"), ScriptRunner::kPassed) << runner.message();
  // Tube 1 stands at world x 1, so worldPoint gives 270 + 96 = 366; Tube0 at x -1 gives 174.
  EXPECT_FLOAT_EQ(watch.at.x, 270 + 96);
  EXPECT_FLOAT_EQ(watch.at.y, 480);
  EXPECT_EQ(Run("tap Tube0\n"), ScriptRunner::kPassed) << "a bare name finds world objects too";
  EXPECT_FLOAT_EQ(watch.at.x, 270 - 96);
}

TEST_F(ScriptRunnerTest, TapPressesAndReleasesWithinOneFrame) {
  struct ButtonWatch : Component {
    // Running totals over the whole test. sameFrame counts the frames in which the button went
    // both down and up.
    int downs = 0, ups = 0, sameFrame = 0, heldFrames = 0;
    void Update() override {
      bool d = Input::GetMouseButtonDown(0), u = Input::GetMouseButtonUp(0);
      downs += d, ups += u, sameFrame += d && u;
      heldFrames += Input::GetMouseButton(0);
    }
  };
  auto& watch = w.CreateGameObject("watch").AddComponent<ButtonWatch>();
  EXPECT_EQ(Run("tap normalModeButton\n"), ScriptRunner::kPassed) << runner.message();
  EXPECT_EQ(watch.sameFrame, 1) << "a quick click: down and up in one frame";
  EXPECT_EQ(taps, 1) << "and it still clicks the button";
  EXPECT_EQ(Run("press normalModeButton 0.5\n"), ScriptRunner::kPassed) << runner.message();
  // The counters are not reset, so 2 is one press from the tap and one from the press step.
  // Likewise the 30 held frames are the sum over both steps: 0.5 s at 60 frames a second.
  EXPECT_EQ(watch.downs, 2);
  EXPECT_EQ(watch.ups, 2);
  EXPECT_EQ(watch.heldFrames, 30) << "held for half a second at 60 frames a second";
  EXPECT_EQ(taps, 2);
}

TEST_F(ScriptRunnerTest, TapAtUsesWindowCoordinates) {
  // The button's centre: x 270, y 380 from the bottom, so 580 from the top of a 960 high window.
  EXPECT_EQ(Run("tap-at 270 580\ntap-at 20 20\n"), ScriptRunner::kPassed) << runner.message();
  // The second tap, at 20 from the left and 20 from the top, lies well outside the button, so just
  // the first one counts.
  EXPECT_EQ(taps, 1);
}

TEST_F(ScriptRunnerTest, ScreenshotsAndDumpsStayInTheScreenshotFolder) {
  EXPECT_EQ(Run("frames 1\nscreenshot home.png\nscreenshot sub/deeper/x.png\n"), ScriptRunner::kPassed)
      << runner.message();
  EXPECT_TRUE(std::filesystem::exists(outDir / "home.png"));
  // The subfolders don't exist beforehand, so the runner has to create them.
  EXPECT_TRUE(std::filesystem::exists(outDir / "sub/deeper/x.png"));
  // Absolute paths and paths that climb out of the folder are refused. "a/../../x.txt" starts
  // inside, but resolves to "../x.txt", so looking at the start of the path would not be enough.
  for (const char* bad : {"screenshot /tmp/x.png\n", "screenshot ../x.png\n", "dump a/../../x.txt\n",
                          "dump /etc/korvane.txt\n"}) {
    EXPECT_EQ(Run(bad), ScriptRunner::kMalformed) << bad;
    EXPECT_NE(runner.message().find("t.script:1:"), std::string::npos) << runner.message();
  }
}

TEST_F(ScriptRunnerTest, ScreenshotHoldsThePresentedFrame) {
  // An immediate-mode panel drawn over the scene shows in the file.
  struct Panel : Component {
    void OnGUI() override {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(540, 200));
      // Full opacity makes the panel's pixels pure red; with the scene showing through, the exact
      // comparison with 255, 0, 0 would fail.
      ImGui::SetNextWindowBgAlpha(1);
      ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
      ImGui::Begin("red panel", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::End();
      ImGui::PopStyleColor();
    }
  };
  w.CreateGameObject("panel").AddComponent<Panel>();
  EXPECT_EQ(Run("frames 2\nscreenshot panel.png\n"), ScriptRunner::kPassed) << runner.message();
  SDL_Surface* raw = Engine::Sdl::LoadPng((outDir / "panel.png").string().c_str());
  // A fatal check, because the surface is used right after it.
  ASSERT_NE(raw, nullptr);
  // Converted to a known layout so that the bytes can be read directly: on a little-endian machine
  // ABGR8888 lies in memory as R, G, B, A.
  SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  auto at = [&](int x, int y) {
    // Rows are stepped by pitch, since a surface may pad them beyond width * 4 bytes.
    auto* p = static_cast<Uint8*>(px->pixels) + y * px->pitch + x * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Image rows count from the top, and the panel covers the top 200 of them: row 100 is inside it,
  // row 700 is scene.
  EXPECT_EQ(at(270, 100), (std::array<int, 3>{255, 0, 0})) << "the panel is in the frame";
  EXPECT_NE(at(270, 700), (std::array<int, 3>{255, 0, 0})) << "and only where it is drawn";
  SDL_FreeSurface(px);
}

TEST_F(ScriptRunnerTest, OutOfRangeNumbersAreMalformed) {
  // These have the right verb but a number outside its range, or one too few. They are refused as
  // malformed, so an oversized wait or frame count never starts running.
  for (const char* bad : {"wait 1e9\n", "wait 3600.5\n", "frames 999999999\n", "press normalModeButton 0\n",
                          "press normalModeButton 1e9\n", "tap-at -1 5\n", "tap-at 5\n"}) {
    EXPECT_EQ(Run(bad), ScriptRunner::kMalformed) << bad;
    EXPECT_NE(runner.message().find("t.script:1:"), std::string::npos) << runner.message();
  }
}

TEST_F(ScriptRunnerTest, AQuitEventInterruptsTheRun) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Queued before the run starts, so the wait meets it long before its 600 frames are over.
  SDL_PushEvent(&quit);
  EXPECT_EQ(Run("wait 10\nexpect-text coinText never\n"), ScriptRunner::kFailed);
  EXPECT_TRUE(runner.interrupted());
  EXPECT_NE(runner.message().find("t.script:1: wait failed: the run was interrupted"), std::string::npos)
      << runner.message();
}

TEST_F(ScriptRunnerTest, DumpWritesTheObjectTree) {
  EXPECT_EQ(Run("dump tree.txt\n"), ScriptRunner::kPassed) << runner.message();
  std::ifstream f(outDir / "tree.txt");
  std::stringstream ss;
  ss << f.rdbuf();
  std::string dump = ss.str();
  // The rect is the lower left corner and the size: centre (270, 380) less half of 200x80 gives
  // (170, 340).
  EXPECT_NE(dump.find("Canvas/HomeView/normalModeButton active=True inHierarchy=True [RectTransform, Image, Button] "
                      "rect=(170.0, 340.0, 200.0, 80.0)"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("Tube1 active=True"), std::string::npos);
}

struct MalformedCase {
  const char* name;
  const char* script;
  // Counted within this case's own script, without the tap the test puts in front of it.
  int line;
};

class MalformedScriptTest : public ScriptRunnerTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedScriptTest, RunsNothingAndExitsTwo) {
  const MalformedCase& c = GetParam();
  // The valid tap comes first so that a runner which executed lines as it read them would be
  // caught by taps being 1.
  std::string script = std::string("tap normalModeButton\n") + c.script;
  EXPECT_EQ(Run(script), ScriptRunner::kMalformed);
  EXPECT_EQ(taps, 0) << "nothing runs before the script is known to be whole";
  EXPECT_NE(runner.message().find("t.script:" + std::to_string(c.line + 1) + ":"), std::string::npos)
      << runner.message();
}

// These are refused at parsing, without looking at the scene: an object that doesn't exist is a
// failure at run time instead, covered by the failure cases above.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedScriptTest,
                         ::testing::Values(MalformedCase{"unknown_verb", "jump 3\n", 1},
                                           MalformedCase{"wait_not_number", "wait soon\n", 1},
                                           MalformedCase{"wait_negative", "wait -1\n", 1},
                                           MalformedCase{"frames_fraction", "frames 1.5\n", 1},
                                           MalformedCase{"unknown_key", "key Hyper\n", 1},
                                           MalformedCase{"unknown_key_in_chord", "key LeftControl+Hyper\n", 1},
                                           MalformedCase{"scroll_fraction", "scroll coinText 1.5\n", 1},
                                           MalformedCase{"tap_without_name", "tap\n", 1},
                                           MalformedCase{"type_without_text", "type cardNumber\n", 1},
                                           MalformedCase{"type_fast_without_text", "type-fast cardNumber\n", 1},
                                           MalformedCase{"unknown_pad_button", "frames 1\npad Turbo\n", 2},
                                           MalformedCase{"pad_with_two", "pad A B\n", 1},
                                           MalformedCase{"pref_without_value", "expect-pref Sound\n", 1},
                                           MalformedCase{"quit_with_args", "\n# fine\nquit now\n", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptFileTest, MissingScriptFileIsMalformed) {
  TestWorld w;
  HeadlessApp sdl;
  ScriptRunner r(w, sdl.app, 1.0f / 60.0f);
  // An unreadable file gives the same result code as a bad script; the message tells the two
  // apart.
  EXPECT_EQ(r.RunFile("/nonexistent/dir/script.txt"), ScriptRunner::kMalformed);
  EXPECT_NE(r.message().find("cannot read"), std::string::npos);
}

TEST(ScriptParseTest, HashInsideAWordIsText) {
  auto p = ParseScript("expect-log Tube #2 done\ntype field a#b\n", "s");
  ASSERT_TRUE(p.ok()) << p.error;
  ASSERT_EQ(p.steps.size(), 2u);
  // A # after a space starts a comment even in the middle of a step's text, so "Tube #2 done" is
  // cut to "Tube", with the space before the # gone as well. Within a word, as in a#b, it is kept.
  EXPECT_EQ(p.steps[0].rest, "Tube");
  EXPECT_EQ(p.steps[1].rest, "a#b");
}

}  // namespace
