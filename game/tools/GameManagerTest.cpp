/*
 * Drives the live GameManager instance and logs what it answers; nothing is returned to a caller.
 * RunTests puts the start and end lines and a catch around RunChecks, which reads cube data first
 * and then moves the game through its states, so a run changes the running game. SetTestCubeConfig
 * and PrintGameManagerInfo stand apart from that run and look the instance up themselves.
 */
#include "game/tools/GameManagerTest.h"

#include <exception>

#include "engine/Debug.h"
#include "game/managers/GameManager.h"

namespace Korvane::Utils {

using Engine::Debug;
using Managers::GameManager;

void GameManagerTest::Start() {
  if (runTestsOnStart) RunTests();
}

void GameManagerTest::RunTests() {
  Debug::Log("=== Starting GameManager Tests ===");
  // A std::exception skips the remaining checks but goes no further than here, so the closing line
  // is still logged.
  try {
    RunChecks();
  } catch (const std::exception& e) {
    Debug::LogError("✗ GameManager test failed: {0}", e.what());
  }
  Debug::Log("=== GameManager Tests Completed ===");
}

void GameManagerTest::RunChecks() {
  GameManager* gm = GameManager::Instance();
  // The later checks all use gm, so a missing instance ends the run; a failed cube lookup below
  // only logs and goes on.
  if (!gm) {
    Debug::LogError("✗ GameManager instance not found");
    return;
  }
  Debug::Log("✓ GameManager instance found: {0}", gm->name());

  if (auto data = gm->GetCubeData("ball01")) {
    Debug::Log("✓ Found cube data for ball01: {0}", data->id.value_or(""));
  } else {
    Debug::LogError("✗ Cube data for ball01 not found");
  }
  if (auto data = gm->GetCubeDataByIndex(0)) {
    Debug::Log("✓ Found cube data at index 0: {0}", data->id.value_or(""));
  } else {
    Debug::LogError("✗ Cube data at index 0 not found");
  }
  Debug::Log("✓ Total cube data count: {0}", gm->GetAllCubeData().size());

  // Resume needs the pause before it, and restart follows the end. The state names are logged for
  // reading, not compared.
  gm->PauseGame();
  Debug::Log("Game state after pause: {0}", Managers::GameStateName(gm->CurrentGameState()));
  gm->ResumeGame();
  Debug::Log("Game state after resume: {0}", Managers::GameStateName(gm->CurrentGameState()));
  gm->EndGame();
  Debug::Log("Game state after end: {0}", Managers::GameStateName(gm->CurrentGameState()));
  gm->RestartGame();
  Debug::Log("Game state after restart: {0}", Managers::GameStateName(gm->CurrentGameState()));
}

void GameManagerTest::SetTestCubeConfig() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    Debug::LogError("✗ GameManager instance not found");
    return;
  }
  if (!testCubeConfig) {
    Debug::LogWarning("No test cube config assigned");
    return;
  }
  gm->SetCubeConfig(testCubeConfig);
  Debug::Log("✓ Test cube config set: {0}", testCubeConfig->name);
}

void GameManagerTest::PrintGameManagerInfo() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    Debug::LogError("✗ GameManager instance not found");
    return;
  }
  Debug::Log("GameManager instance: {0}", gm->name());
  Debug::Log("Cube config loaded: {0}", Engine::TF(gm->GetCubeConfig() != nullptr));
  Debug::Log("Is game paused: {0}", Engine::TF(gm->IsGamePaused()));
  Debug::Log("Is game over: {0}", Engine::TF(gm->IsGameOver()));
}

}  // namespace Korvane::Utils
