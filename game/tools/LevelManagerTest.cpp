/*
 * Runs a scripted pass over the game manager's live level manager and logs what each step gave.
 * RunTests and the single checks first ask ReadyLevelManager for a usable manager and return
 * without a further word if there is none, because the reason is already in the log. RunTests then
 * hands the manager to RunChecks, whose steps move the current level along, so their order decides
 * what the later lines show.
 */
#include "game/tools/LevelManagerTest.h"

#include <algorithm>
#include <exception>

#include "engine/Debug.h"
#include "game/managers/GameManager.h"
#include "game/managers/LevelManager.h"

namespace Korvane::Utils {

using Engine::Debug;
using Managers::LevelManager;

namespace {
// A null level gives the text "null", so the log lines can name a level without checking for one
// first.
std::string LevelName(const LevelManager::LevelPtr& level) { return level ? level->name : "null"; }
// "✓ what" on success, the error "✗ what" otherwise.
void Verdict(bool ok, const std::string& what) {
  if (ok) {
    Debug::Log("✓ {0}", what);
  } else {
    Debug::LogError("✗ {0}", what);
  }
}
}  // namespace

void LevelManagerTest::Start() {
  if (runTestsOnStart) RunTests();
}

LevelManager* LevelManagerTest::ReadyLevelManager() const {
  Managers::GameManager* gm = Managers::GameManager::Instance();
  LevelManager* lm = gm ? gm->GetLevelManager() : nullptr;
  if (!lm) {
    Debug::LogError("LevelManager not found! Make sure it's attached to GameManager.");
    return nullptr;
  }
  // A count of zero is read as "Init has not run yet", so the callers can rely on at least one
  // level being there.
  if (lm->TotalLevelCount() == 0) {
    Debug::LogWarning(
        "LevelManager appears to be not initialized. Make sure GameManager has called Init() on LevelManager.");
    return nullptr;
  }
  return lm;
}

void LevelManagerTest::LogCurrent(LevelManager& lm, const char* step) const {
  Debug::Log("{0}: {1} (index {2})", step, LevelName(lm.CurrentLevel()), lm.CurrentLevelIndex());
}

// An exception derived from std::exception ends the remaining checks but does not reach Start. The
// closing line is logged even then, so it marks the end of the run and not a pass.
void LevelManagerTest::RunTests() {
  LevelManager* lm = ReadyLevelManager();
  if (!lm) return;
  Debug::Log("=== Starting LevelManager Tests ===");
  try {
    RunChecks(*lm);
  } catch (const std::exception& e) {
    Debug::LogError("✗ LevelManager test failed: {0}", e.what());
  }
  Debug::Log("=== LevelManager Tests Completed ===");
}

void LevelManagerTest::RunChecks(LevelManager& lm) {
  Debug::Log("Total levels: {0}", lm.TotalLevelCount());

  Verdict(lm.LoadFirstLevel(), "Load first level");
  LogCurrent(lm, "First level");
  if (lm.HasLevel(1)) {
    Verdict(lm.LoadLevel(1), "Load second level");
    LogCurrent(lm, "Second level");
  }
  // The id is taken from the level that is current at this point, so this lookup is tried even
  // when testLevelPuzzleId is empty.
  if (auto current = lm.CurrentLevel()) {
    std::string id = current->PuzzleId();
    Verdict(lm.LoadLevelByPuzzleId(id), "Load current level again by puzzle ID: " + id);
  }

  // These three moves get no verdict. The log shows only the level and index each one ends on, for
  // the reader to compare.
  lm.LoadNextLevel();
  LogCurrent(lm, "After next");
  lm.LoadPreviousLevel();
  LogCurrent(lm, "After previous");
  lm.LoadLastLevel();
  LogCurrent(lm, "After last");

  lm.SetTestMode(true, testLevelIndex, "");
  LogCurrent(lm, "Test mode by index");
  if (!testLevelPuzzleId.empty()) {
    // No index, so the puzzle id decides.
    lm.SetTestMode(true, -1, testLevelPuzzleId);
    LogCurrent(lm, "Test mode by puzzle ID");
  }
  lm.SetTestMode(false, testLevelIndex, testLevelPuzzleId);
  Debug::Log("Test mode off: {0}", Engine::TF(!lm.IsTestMode()));

  // Lists at most three levels: a total of 2 gives 2 lines, a total of 50 gives 3.
  const int shown = std::min(3, lm.TotalLevelCount());
  for (int i = 0; i < shown; ++i) {
    auto level = lm.GetLevel(i);
    Debug::Log("Level {0}: {1} ({2})", i, LevelName(level), level ? level->PuzzleId() : "");
  }
  auto byIndex = lm.GetLevel(testLevelIndex);
  Verdict(byIndex != nullptr, fmt::format("Level at index {0}: {1}", testLevelIndex, LevelName(byIndex)));
  if (!testLevelPuzzleId.empty()) {
    auto byId = lm.GetLevelByPuzzleId(testLevelPuzzleId);
    Verdict(byId != nullptr, fmt::format("Level with puzzle ID {0}: {1}", testLevelPuzzleId, LevelName(byId)));
  }
}

// Listens only around one call: heard is read as soon as CompleteCurrentLevel returns, so an event
// raised later would count as missing. The listener holds a reference to the local heard, which is
// why heard is declared before sub and so outlives it.
void LevelManagerTest::TestCompleteLevel() {
  LevelManager* lm = ReadyLevelManager();
  if (!lm) return;
  bool heard = false;
  Engine::Subscription sub = lm->OnLevelCompleted.Subscribe([&heard](LevelManager::LevelPtr level) {
    heard = true;
    Debug::Log("✓ Level completed event received: {0}", LevelName(level));
  });
  lm->CompleteCurrentLevel();
  if (!heard) Debug::LogWarning("✗ No level completed event received");
}

// Works as TestCompleteLevel does, with the failure event; the same rule on the order of heard and
// sub holds.
void LevelManagerTest::TestFailLevel() {
  LevelManager* lm = ReadyLevelManager();
  if (!lm) return;
  bool heard = false;
  Engine::Subscription sub = lm->OnLevelFailed.Subscribe([&heard](LevelManager::LevelPtr level) {
    heard = true;
    Debug::Log("✓ Level failed event received: {0}", LevelName(level));
  });
  lm->FailCurrentLevel();
  if (!heard) Debug::LogWarning("✗ No level failed event received");
}

void LevelManagerTest::LoadTestLevelByPuzzleId() {
  LevelManager* lm = ReadyLevelManager();
  if (!lm) return;
  if (testLevelPuzzleId.empty()) {
    Debug::LogWarning("No test puzzle ID set");
    return;
  }
  Verdict(lm->LoadLevelByPuzzleId(testLevelPuzzleId), "Load test level by puzzle ID: " + testLevelPuzzleId);
}

void LevelManagerTest::LoadTestLevelByIndex() {
  LevelManager* lm = ReadyLevelManager();
  if (!lm) return;
  Verdict(lm->LoadLevel(testLevelIndex), fmt::format("Load test level by index: {0}", testLevelIndex));
}

}  // namespace Korvane::Utils
