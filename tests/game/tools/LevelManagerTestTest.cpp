/*
 * Runs the LevelManagerTest tool against the fixture's six levels and judges it by its log lines
 * and by the level manager's state afterwards. BuildTool creates the tool, applies its settings
 * and runs one frame, which is when the walk happens if runTestsOnStart is set. The other tests
 * leave the walk off and call the tool's single actions directly.
 */
#include <gtest/gtest.h>

#include "../managers/GameFixture.h"
#include "game/tools/LevelManagerTest.h"

using namespace Engine;
using Korvane::Utils::LevelManagerTest;

namespace {

class LevelManagerTestToolTest : public GameFixture::Game {
 protected:
  // The before callback runs last inside Build, so it can change the level manager after the tool
  // is configured but before the first frame.
  LevelManagerTest& BuildTool(bool onStart, std::function<void()> before = nullptr) {
    Build([&] {
      tool = &world.CreateGameObject("LevelManagerTest").AddComponent<LevelManagerTest>();
      tool->runTestsOnStart = onStart;
      // Index 1 and puzzle_Level4, which is at index 3, are different levels, so a test can tell
      // which of the two settings was used.
      tool->testLevelIndex = 1;
      tool->testLevelPuzzleId = "puzzle_Level4";
      if (before) before();
    });
    world.Frames(1);
    return *tool;
  }
  LevelManagerTest* tool = nullptr;
};

TEST_F(LevelManagerTestToolTest, TheWalkAtStartLoadsNavigatesAndLeavesTestModeOff) {
  BuildTool(true);
  const char* expected[] = {"=== Starting LevelManager Tests ===",
                            "Total levels: 6",
                            "✓ Load first level",
                            "First level: Level1 (index 0)",
                            "✓ Load second level",
                            "Second level: Level2 (index 1)",
                            "✓ Load current level again by puzzle ID: puzzle_Level2",
                            "After next: Level3 (index 2)",
                            "After previous: Level2 (index 1)",
                            "After last: Level6 (index 5)",
                            "Test mode by index: Level2 (index 1)",
                            "Test mode by puzzle ID: Level4 (index 3)",
                            "Test mode off: True",
                            "Level 0: Level1 (puzzle_Level1)",
                            "Level 2: Level3 (puzzle_Level3)",
                            "✓ Level at index 1: Level2",
                            "✓ Level with puzzle ID puzzle_Level4: Level4",
                            "=== LevelManager Tests Completed ==="};
  // Looks for the expected lines in order while allowing others in between: at moves on only when
  // the line it waits for turns up. The bounds check comes first because at reaches the array's
  // size once all are found, with log lines possibly still to come.
  size_t at = 0;
  for (const auto& line : log.lines())
    if (at < std::size(expected) && line.text == expected[at]) ++at;
  // If the walk stops early, at is the position of the first line that never came, and the message
  // names it.
  EXPECT_EQ(at, std::size(expected)) << "stopped before: " << (at < std::size(expected) ? expected[at] : "") << "\n"
                                     << log.Joined();
  EXPECT_FALSE(levelManager->IsTestMode());
}

TEST_F(LevelManagerTestToolTest, CompleteAndFailHearTheirEvents) {
  LevelManagerTest& t = BuildTool(false);
  EXPECT_FALSE(log.Contains("=== Starting LevelManager Tests ==="));
  // Counted before the action, since listeners may already be attached. The tool must add none
  // that stays.
  const size_t listeners = levelManager->OnLevelCompleted.Count();
  t.TestCompleteLevel();
  t.TestFailLevel();
  EXPECT_TRUE(log.Contains("✓ Level completed event received: Level1"));
  EXPECT_TRUE(log.Contains("✓ Level failed event received: Level1"));
  EXPECT_EQ(levelManager->OnLevelCompleted.Count(), listeners) << "its own listener is gone again";
}

TEST_F(LevelManagerTestToolTest, TheTestLevelLoadsByPuzzleIdOrIndex) {
  LevelManagerTest& t = BuildTool(false);
  t.LoadTestLevelByPuzzleId();
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 3);
  t.LoadTestLevelByIndex();
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 1);
  // Neither setting matches a level now. Both loads must log an error and leave index 1, from the
  // load before, in place.
  t.testLevelPuzzleId = "nope";
  t.testLevelIndex = 40;
  t.LoadTestLevelByPuzzleId();
  t.LoadTestLevelByIndex();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "✗ Load test level by puzzle ID: nope"));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "✗ Load test level by index: 40"));
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 1);
}

TEST_F(LevelManagerTestToolTest, WithoutLevelsNothingRuns) {
  BuildTool(true, [&] { levelManager->additionalLevels.clear(); });
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "LevelManager appears to be not initialized."));
  EXPECT_FALSE(log.Contains("=== Starting LevelManager Tests ==="));
}

}  // namespace
