/*
 * Puts a GameManagerTest component into a running game and checks the messages it logs. Build
 * creates the scene and lets the test add the tool through a callback, and the first frame then
 * starts it. The tool looks up the game manager in the world and reads the cube config from it, so
 * the config is set before the tool's checks run. Results show up as log lines, which the tests
 * search.
 */
#include <gtest/gtest.h>

#include "../managers/GameFixture.h"
#include "game/tools/GameManagerTest.h"

using namespace Engine;

namespace {

using GameManagerTestToolTest = GameFixture::Game;

TEST_F(GameManagerTestToolTest, AtStartItChecksTheKindsAndWalksTheStates) {
  Build([&] { world.CreateGameObject("GameManagerTest").AddComponent<Korvane::Utils::GameManagerTest>(); });
  // The default set holds the twelve kinds, ball01 first, that the expected lines below rely on.
  game->SetCubeConfig(std::make_shared<Korvane::Data::CubeConfig>([] {
    Korvane::Data::CubeConfig c;
    c.cubeDataList = Korvane::Data::CubeConfig::DefaultCubeSet();
    return c;
  }()));
  world.Frames(1);
  EXPECT_TRUE(log.Contains("=== Starting GameManager Tests ==="));
  EXPECT_TRUE(log.Contains("Game state after restart: Playing"));
  // Once a game runs, pausing and resuming take effect too.
  game->StartGame();
  // A second capture starts here so that lines from the run at start cannot satisfy the ordered
  // check below.
  LogCapture walk;
  world.FindObjectOfType<Korvane::Utils::GameManagerTest>()->RunTests();
  const char* expected[] = {"=== Starting GameManager Tests ===",   "✓ GameManager instance found: GameManager",
                            "✓ Found cube data for ball01: ball01", "✓ Found cube data at index 0: ball01",
                            "✓ Total cube data count: 12",          "Game state after pause: Paused",
                            "Game state after resume: Playing",     "Game state after end: GameOver",
                            "Game state after restart: Playing",    "=== GameManager Tests Completed ==="};
  size_t at = 0;
  // The index moves on when the next expected line turns up, so other lines may lie between but
  // the order must hold. If it stopped at 5, the failure would name "Game state after pause:
  // Paused".
  for (const auto& line : walk.lines())
    if (at < std::size(expected) && line.text == expected[at]) ++at;
  EXPECT_EQ(at, std::size(expected)) << "stopped before: " << (at < std::size(expected) ? expected[at] : "") << "\n"
                                     << walk.Joined();
}

TEST_F(GameManagerTestToolTest, InfoConfigAndAMissingManager) {
  Build([&] {
    auto& t = world.CreateGameObject("GameManagerTest").AddComponent<Korvane::Utils::GameManagerTest>();
    // Cleared inside the callback, before the first frame would start the tests.
    t.runTestsOnStart = false;
  });
  world.Frames(1);
  auto* tool = world.FindObjectOfType<Korvane::Utils::GameManagerTest>();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(log.Contains("=== Starting GameManager Tests ===")) << "off at start";
  // An empty config is enough to be reported as loaded.
  game->SetCubeConfig(std::make_shared<Korvane::Data::CubeConfig>());
  game->StartGame();
  game->PauseGame();
  tool->PrintGameManagerInfo();
  EXPECT_TRUE(log.Contains("GameManager instance: GameManager"));
  EXPECT_TRUE(log.Contains("Cube config loaded: True"));
  EXPECT_TRUE(log.Contains("Is game paused: True"));
  EXPECT_TRUE(log.Contains("Is game over: False"));

  auto config = std::make_shared<Korvane::Data::CubeConfig>();
  config->name = "TestKinds";
  tool->testCubeConfig = config;
  tool->SetTestCubeConfig();
  // Compares pointers: the game must hold this very object, not an equal copy.
  EXPECT_EQ(game->GetCubeConfig(), config);

  // Kept for last, because the game pointer must not be used afterwards. The tool then logs an
  // error and still reaches its closing line.
  world.DestroyImmediate(game->gameObject());
  tool->RunTests();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "✗ GameManager instance not found"));
  EXPECT_TRUE(log.Contains("=== GameManager Tests Completed ==="));
}

}  // namespace
