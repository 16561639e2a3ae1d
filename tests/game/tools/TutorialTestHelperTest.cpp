/*
 * Presses the keys of the tutorial test tool and checks what it logs and which toasts it causes.
 * The class adds the tool to the fixture's game on first use, and the tests then remove parts of
 * the setup to see how the tool reports them.
 */
#include <gtest/gtest.h>

#include "../managers/GameFixture.h"
#include "game/tools/TutorialTestHelper.h"

using namespace Engine;
using Korvane::Utils::TutorialTestHelper;

namespace {

class TutorialTestHelperTest : public GameFixture::Game {
 protected:
  // Created on demand so that a test can finish Build first or leave it out. The world owns the
  // component; the pointer is only borrowed.
  TutorialTestHelper& Helper() {
    if (!helper) helper = &world.CreateGameObject("TutorialTestHelper").AddComponent<TutorialTestHelper>();
    return *helper;
  }
  // The tool must exist before the key goes down, or it would miss the press. One frame sees the
  // key down and one sees it up, so the next Press counts as new.
  void Press(Key k) {
    Helper();
    world.input().FeedKey(k, true);
    world.Frames(1);
    world.input().FeedKey(k, false);
    world.Frames(1);
  }
  TutorialTestHelper* helper = nullptr;
};

TEST_F(TutorialTestHelperTest, TReportsTheLevelAndTheBoard) {
  Build();
  world.Frames(1);
  Press(Key::T);
  EXPECT_TRUE(log.Contains("=== TUTORIAL TEST ==="));
  EXPECT_TRUE(log.Contains("Current level: 1"));
  EXPECT_TRUE(log.Contains("BoardManager found, tutorial system should work"));

  // The tool looks the board up at each press, so clearing the reference after start-up changes
  // its next answer.
  game->boardManager = nullptr;
  Press(Key::T);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "BoardManager is null!"));
}

TEST_F(TutorialTestHelperTest, YAndLShowTheirToastsForTheirTimes) {
  Build();
  world.Frames(1);
  Press(Key::Y);
  Press(Key::L);
  EXPECT_TRUE(log.Contains("=== TOAST TEST ==="));
  EXPECT_TRUE(log.Contains("=== LEVEL 2 MESSAGE TEST ==="));
  EXPECT_EQ(ui->toasts, (std::vector<std::string>{"Test Toast Message",
                                                  "Only Same Color Block Can Be Placed On Top Of Each Other"}));
  EXPECT_FALSE(log.Contains("Toast system not found!"));
}

TEST_F(TutorialTestHelperTest, WithoutAToastViewItSaysWhatIsMissing) {
  Build();
  world.Frames(1);
  // The tool names each link on the way to the toast view, so the log shows which one is absent:
  // first only the view, then the UI manager itself.
  ui->hasToastView = false;
  Press(Key::Y);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Toast system not found!"));
  EXPECT_TRUE(log.Contains("GameManager.Instance: True"));
  EXPECT_TRUE(log.Contains("UIManager: True"));
  EXPECT_TRUE(log.Contains("ToastView: False"));

  game->uiManager = nullptr;
  Press(Key::L);
  EXPECT_TRUE(log.Contains("UIManager: False"));
  EXPECT_TRUE(ui->toasts.empty());
}

TEST_F(TutorialTestHelperTest, UHandsTheFirstTubeToTheTutorial) {
  Build();
  world.Frames(1);
  // The tubes and the tutorial exist only once a game has started, so the test starts one and lets
  // it settle before pressing U.
  game->StartGame();
  world.Step(2.5f);
  ASSERT_TRUE(board->IsTutorialActive());
  Press(Key::U);
  EXPECT_TRUE(log.Contains("=== TUBE SELECTION TEST ==="));
  EXPECT_TRUE(log.Contains("Found 2 tubes, simulating selection of first tube"));
  // The tool was worked with a key, so the tutorial speaks of the keyboard.
  EXPECT_EQ(ui->toasts.back(), "Press Space To Drop The Block");
}

// No game is started here, so the board has not built any tubes.
TEST_F(TutorialTestHelperTest, UWithoutTubesWarns) {
  Build();
  world.Frames(1);
  Press(Key::U);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "No tubes found in scene"));
}

// Build is left out on purpose: there is no game manager, and the keys must log errors instead of
// failing on a null instance.
TEST_F(TutorialTestHelperTest, WithoutAGameManagerEveryKeyStillAnswers) {
  Press(Key::T);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "GameManager.Instance is null!"));
  Press(Key::Y);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Toast system not found!"));
  EXPECT_TRUE(log.Contains("GameManager.Instance: False"));
}

TEST_F(TutorialTestHelperTest, TheOverlayNamesTheKeysInUse) {
  TutorialTestHelper& h = Helper();
  // Only the toast key is changed, so the second line must follow the field while the other three
  // keep their default keys.
  h.testToastKey = Key::F2;
  auto lines = h.OverlayLines();
  EXPECT_EQ(lines[0], "Press T to test tutorial activation");
  EXPECT_EQ(lines[1], "Press F2 to test toast system");
  EXPECT_EQ(lines[2], "Press U to test tube selection");
  EXPECT_EQ(lines[3], "Press L to test level 2 message");
  world.Frames(2);  // headless: no immediate-mode frame, and drawing the overlay is skipped safely
}

}  // namespace
