/*
 * Exercises the game screen as a player meets it: starting from home, the level label, back, reset
 * and the booster buttons. Each test calls Start itself after the fixture has set the level list
 * and saved level 3, so it can alter the setup first. Tests that need cubes at rest go through
 * Play, which also waits out the opening fall.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "game/board/Tube.h"

using namespace Korvane::Managers;

namespace {

class GameViewTest : public ScreenFixture::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    levels = {{{0, 1, 1, 2}, {0, 2, 2, 1}, {0, 0, 0, 0}}};
    world.prefs().SetInt("CurrentGameLevel", 3);
  }
  void Play() {
    TapUi(*screens.homeView->normalModeButton);
    world.Step(2.5f);
  }
  GameView* view() const { return screens.gameView; }
};

// No time passes between the tap and the checks, so a screen change that needed even one frame
// would fail here.
TEST_F(GameViewTest, PlayShowsTheGameScreenAtOnceWithTheSavedLevel) {
  Start();
  TapUi(*screens.homeView->normalModeButton);
  EXPECT_TRUE(Shown(view()));
  EXPECT_FALSE(Shown(screens.homeView));
  EXPECT_FALSE(screens.homeView->canvasGroup->interactable);
  EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
  EXPECT_EQ(view()->levelText->text, "3");
  EXPECT_GT(board->GetTubeCount(), 0);
}

// The number and title passed to SetLevel give way to the game manager's level, so 3 goes in and
// 12 is shown.
TEST_F(GameViewTest, TheLabelFollowsTheGameManagersLevel) {
  Start();
  game->SetCurrentGameLevel(12);
  view()->SetLevel(3, "Level 3");
  EXPECT_EQ(view()->levelText->text, "12");
  EXPECT_EQ(view()->currentLevel, 12);
  EXPECT_EQ(view()->levelTitle, "Level 12");
}

// The test level is an index counted from zero, so 4 appears as 5.
TEST_F(GameViewTest, InTestModeTheLabelShowsTheTestLevel) {
  Start();
  levelManager->SetTestMode(true, 4, "");
  view()->RefreshAllLevelInfo();
  EXPECT_EQ(view()->levelText->text, "5");
}

TEST_F(GameViewTest, BackWhileCubesFlyEndsTheGameAndClearsTheBoardBeforeHome) {
  Start();
  Play();
  // By the time the screen raises its event (and the home screen follows), the game is over.
  bool clearedWhenRaised = false;
  // The state is captured inside the handler, because checks made after the tap could not tell
  // whether the board was cleared before or after the event.
  auto sub = view()->OnBackButtonClicked.Subscribe([&] {
    clearedWhenRaised = board->GetTubeCount() == 0 && game->CurrentGameState() == GameState::GameOver;
  });
  board->TransferCubes(T(0), T(2));
  world.Frames(2);
  TapUi(*view()->backButton);
  EXPECT_TRUE(clearedWhenRaised);
  EXPECT_EQ(game->CurrentGameState(), GameState::GameOver);
  EXPECT_EQ(board->GetTubeCount(), 0);
  EXPECT_TRUE(Shown(screens.homeView));
  EXPECT_FALSE(Shown(view()));
  world.Step(4);  // nothing left flying into a cleared board
}

TEST_F(GameViewTest, ResetRestartsTheLevel) {
  Start();
  Play();
  board->TransferCubes(T(0), T(2));
  world.Step(3);
  ASSERT_EQ(board->UndoCount(), 1);
  TapUi(*view()->resetButton);
  EXPECT_TRUE(log.Contains("UIManager: Reset level button clicked"));
  EXPECT_TRUE(log.Contains("GameView: Level reset executed successfully!"));
  EXPECT_EQ(board->UndoCount(), 0);
}

// With the manager removed through Start's callback, the buttons depend on the board alone: undo
// is disabled until a move is in the history. This path is refreshed by hand after the move.
TEST_F(GameViewTest, WithoutABoosterManagerTheButtonsFollowTheBoard) {
  Start([this] { game->boosterManager = nullptr; });
  Play();
  EXPECT_TRUE(log.ContainsAt(Engine::LogLevel::Warning,
                             "GameView: BoosterManager not available, using fallback button state update"));
  EXPECT_FALSE(view()->undoButton->boosterButton->interactable);  // nothing to undo yet
  EXPECT_TRUE(view()->addTubeButton->boosterButton->interactable);
  board->TransferCubes(T(0), T(2));
  world.Step(3);
  view()->RefreshBoosterStates();
  EXPECT_TRUE(view()->undoButton->boosterButton->interactable);
}

// LoadLevel counts from zero, so index 4 logs Level5. The log keeps its earlier lines, so the test
// compares counts: a load after leaving for home must add no further line from the game view.
TEST_F(GameViewTest, HidingDropsTheLevelSubscription) {
  Start();
  Play();
  levelManager->LoadLevel(4);
  EXPECT_TRUE(log.Contains("GameView: Level loaded event received - Level5"));
  uiManager->ShowHomeView();
  size_t before = log.Count("GameView: Level loaded event received");
  levelManager->LoadLevel(1);
  EXPECT_EQ(log.Count("GameView: Level loaded event received"), before);
}

}  // namespace
