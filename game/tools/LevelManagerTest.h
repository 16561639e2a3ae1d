#pragma once
// A self-check of the level manager for developers: loads and navigation, test mode by index,
// by puzzle id and off, and the lookups, all written to the log. It changes the running game's
// level, as a player moving through the levels would.

#include <string>

#include "engine/Component.h"

namespace Korvane::Managers {
class LevelManager;
}

namespace Korvane::Utils {

class LevelManagerTest : public Engine::Component {
 public:
  bool runTestsOnStart = true;
  int testLevelIndex = 0;
  std::string testLevelPuzzleId;

  void Start() override;

  void RunTests();
  void TestCompleteLevel();
  void TestFailLevel();
  void LoadTestLevelByPuzzleId();
  void LoadTestLevelByIndex();

 private:
  // The game manager's level manager with levels; none (with the line why) otherwise.
  Managers::LevelManager* ReadyLevelManager() const;
  void RunChecks(Managers::LevelManager& lm);
  void LogCurrent(Managers::LevelManager& lm, const char* step) const;
};

}  // namespace Korvane::Utils
