/*
 * Drives the demo panel's buttons and inputs through their onClick events and checks the level
 * manager's state, the info text and the log. BuildDemo assembles a LevelManagerDemo with its
 * widgets inside Build and then runs one frame, after which the tests click and compare. Two tests
 * build a bare demo instead, to see what it logs when the level manager is null or has no levels.
 * ParseLevelIndex is checked apart from the fixture, straight from text to an optional integer.
 */
#include <gtest/gtest.h>

#include "../managers/GameFixture.h"
#include "engine/ui/RectTransform.h"
#include "game/tools/LevelManagerDemo.h"

using namespace Engine;
using Korvane::Utils::LevelManagerDemo;

namespace {

class LevelManagerDemoTest : public GameFixture::Game {
 protected:
  // Puts the label on a child object, because TestModeLabel finds it by searching the button's
  // children for a Text.
  Button& MakeButton(const std::string& name, const std::string& label = "") {
    auto& b = world.CreateGameObject(name);
    auto& text = world.CreateGameObject("Text", &b.transform()).AddComponent<Text>();
    text.text = label;
    return b.AddComponent<Button>();
  }
  InputField& MakeInput(const std::string& name) { return world.CreateGameObject(name).AddComponent<InputField>(); }

  // The demo with every button and input assigned.
  void BuildDemo(bool testModeOnStart = false) {
    // The fields are set within the Build callback, before the first frame runs, since the demo
    // reads settings such as enableTestModeOnStart when it starts.
    Build([&] {
      demo = &world.CreateGameObject("LevelManagerDemo").AddComponent<LevelManagerDemo>();
      demo->levelInfoText = &world.CreateGameObject("levelInfoText").AddComponent<Text>();
      demo->nextLevelButton = &MakeButton("nextLevelButton");
      demo->previousLevelButton = &MakeButton("previousLevelButton");
      demo->testModeButton = &MakeButton("testModeButton", "Enable Test Mode");
      demo->loadFirstButton = &MakeButton("loadFirstButton");
      demo->loadLastButton = &MakeButton("loadLastButton");
      demo->loadByIndexButton = &MakeButton("loadByIndexButton");
      demo->loadByIdButton = &MakeButton("loadByIdButton");
      demo->levelIndexInput = &MakeInput("levelIndexInput");
      demo->puzzleIdInput = &MakeInput("puzzleIdInput");
      demo->enableTestModeOnStart = testModeOnStart;
      demo->testLevelIndex = 2;
    });
    world.Frames(1);
  }
  void Click(const Ref<Button>& b) { b->onClick.Invoke(); }
  std::string Info() const { return demo->levelInfoText->text; }
  std::string TestModeLabel() const { return demo->testModeButton->gameObject().GetComponentInChildren<Text>()->text; }

  LevelManagerDemo* demo = nullptr;
};

TEST_F(LevelManagerDemoTest, ButtonsDriveTheLevelManagerAndTheInfoFollows) {
  BuildDemo();
  EXPECT_EQ(Info(), levelManager->GetCurrentLevelInfo());
  Click(demo->nextLevelButton);
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 1);
  // The info counts levels from 1 while the index counts from 0, so index 1 reads as "Level 2/6".
  EXPECT_EQ(Info(), "Level 2/6: Level2 (ID: puzzle_Level2)");
  EXPECT_TRUE(log.Contains("Demo: Level loaded - Level2"));
  EXPECT_TRUE(log.Contains("Demo: Level index changed to 1"));
  Click(demo->loadLastButton);
  EXPECT_EQ(Info(), "Level 6/6: Level6 (ID: puzzle_Level6)");
  // One step back from the last level, index 5, gives index 4.
  Click(demo->previousLevelButton);
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 4);
  Click(demo->loadFirstButton);
  EXPECT_EQ(Info(), "Level 1/6: Level1 (ID: puzzle_Level1)");
}

TEST_F(LevelManagerDemoTest, LoadByIndexParsesTheInput) {
  BuildDemo();
  demo->levelIndexInput->SetText(" 3 ");
  Click(demo->loadByIndexButton);
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 3);
  EXPECT_EQ(Info(), "Level 4/6: Level4 (ID: puzzle_Level4)");
  // "3.5" and "4x" begin with a valid digit but must not be read as 3 or 4, and 99999999999 does
  // not fit an int. After each of them level index 3 must still be the current one.
  for (const char* bad : {"", "two", "3.5", "4x", "99999999999"}) {
    demo->levelIndexInput->SetText(bad);
    // A new capture for each input, so that a warning logged for an earlier one cannot satisfy the
    // check.
    LogCapture one;
    Click(demo->loadByIndexButton);
    EXPECT_TRUE(one.ContainsAt(LogLevel::Warning, "Invalid level index entered")) << '"' << bad << '"';
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 3) << bad;
  }
}

TEST_F(LevelManagerDemoTest, LoadByIdTrimsTheInput) {
  BuildDemo();
  // Blanks alone trim down to nothing and count as no ID, so the level at index 0 stays loaded.
  demo->puzzleIdInput->SetText("   ");
  Click(demo->loadByIdButton);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "No puzzle ID entered"));
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 0);
  demo->puzzleIdInput->SetText("  puzzle_Level5\t");
  Click(demo->loadByIdButton);
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 4);
}

TEST_F(LevelManagerDemoTest, TheTestModeButtonTogglesAndRelabelsItself) {
  BuildDemo();
  Click(demo->testModeButton);
  EXPECT_TRUE(levelManager->IsTestMode());
  // 2 is the testLevelIndex that BuildDemo gave the demo.
  EXPECT_EQ(levelManager->TestLevelIndex(), 2);
  EXPECT_EQ(TestModeLabel(), "Disable Test Mode");
  Click(demo->testModeButton);
  EXPECT_FALSE(levelManager->IsTestMode());
  EXPECT_EQ(TestModeLabel(), "Enable Test Mode");
}

TEST_F(LevelManagerDemoTest, TestModeCanBeOnFromTheStart) {
  BuildDemo(/*testModeOnStart=*/true);
  EXPECT_TRUE(levelManager->IsTestMode());
  EXPECT_EQ(TestModeLabel(), "Disable Test Mode");
}

TEST_F(LevelManagerDemoTest, CompleteAndFailAreLogged) {
  BuildDemo();
  demo->CompleteCurrentLevel();
  demo->FailCurrentLevel();
  EXPECT_TRUE(log.Contains("Demo: Level completed - Level1"));
  EXPECT_TRUE(log.Contains("Demo: Level failed - Level1"));
}

TEST_F(LevelManagerDemoTest, DestroyedItHearsAndDoesNothing) {
  BuildDemo();
  // Copied before the destruction, because demo points to a dead object afterwards. The button
  // sits on a game object of its own and outlives the demo.
  Ref<Button> next = demo->nextLevelButton;
  world.DestroyImmediate(demo->gameObject());
  LogCapture after;
  levelManager->LoadLevel(2);
  // A "next" action still attached to the button would move the index from 2 to 3.
  next->onClick.Invoke();
  EXPECT_FALSE(after.Contains("Demo: "));
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 2) << "the button's old action is gone";
}

TEST_F(LevelManagerDemoTest, WithoutALevelManagerItSaysSo) {
  Build([&] {
    demo = &world.CreateGameObject("LevelManagerDemo").AddComponent<LevelManagerDemo>();
    // Cleared inside Build, so the demo already finds no manager in its first frame.
    game->levelManager = nullptr;
  });
  world.Frames(1);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "LevelManager not found! Make sure it's attached to GameManager."));
}

TEST_F(LevelManagerDemoTest, ALevelManagerWithoutLevelsIsFlagged) {
  Build([&] {
    levelManager->additionalLevels.clear();
    demo = &world.CreateGameObject("LevelManagerDemo").AddComponent<LevelManagerDemo>();
  });
  world.Frames(1);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning,
                             "LevelManager appears to be not initialized. Make sure GameManager has called Init() on "
                             "LevelManager."));
}

TEST(LevelManagerDemoParseTest, WholeIntegersOnly) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // 2147483648 is one past the largest 32-bit integer and gives no value, while -2147483648 is the
  // smallest one and parses. One sign is accepted but not two, and blanks may surround the number
  // but not split it.
  const Case cases[] = {{"0", 0},
                        {"12", 12},
                        {" 7\t", 7},
                        {"-3", -3},
                        {"+4", 4},
                        {"", {}},
                        {" ", {}},
                        {"1 2", {}},
                        {"0x10", {}},
                        {"+-4", {}},
                        {"2.0", {}},
                        {"2147483648", {}},
                        {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(LevelManagerDemo::ParseLevelIndex(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
