#pragma once
// The scenes of the game, as an editor would lay them out: "Splash" (the progress bar, then the
// game) and "Game" (the board, the managers and the screens; see PlayScene.h).


#include <memory>

namespace Engine {
class World;
}
namespace NetWorkPayC {
struct DeploymentSettings;
}

namespace Korvane::App {

// What the app hands the scene builders (room for deployment settings and services).
struct SceneSetup {
  // Developer mode (--dev): the UI manager's test mode and developer panel are on.
  bool developerMode = false;
  // The deployment settings for the game scene's payment objects; none leaves them empty.
  std::shared_ptr<const NetWorkPayC::DeploymentSettings> payments;
};

void RegisterScenes(Engine::World& world, const SceneSetup& setup);
void BuildSplashScene(Engine::World& world);

}  // namespace Korvane::App
