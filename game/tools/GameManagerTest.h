#pragma once
// A self-check of the game manager for developers: its instance, the cube kinds and a walk
// through the game states, all written to the log.

#include <memory>

#include "engine/Component.h"
#include "game/data/CubeConfig.h"

namespace Korvane::Utils {

class GameManagerTest : public Engine::Component {
 public:
  bool runTestsOnStart = true;
  std::shared_ptr<const Data::CubeConfig> testCubeConfig;

  void Start() override;

  void RunTests();
  void SetTestCubeConfig();
  void PrintGameManagerInfo();

 private:
  void RunChecks();
};

}  // namespace Korvane::Utils
