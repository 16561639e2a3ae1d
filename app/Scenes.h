#pragma once
// The scenes of the game, as an editor would lay them out: "Splash" (the progress bar, then the
// game) and "Game" (for now the board of the test level with its controls).

#include <functional>

#include "engine/render/FrameRenderer.h"

namespace Engine {
class World;
}

namespace Korvane::App {

struct SceneSetup {
  // The world view the game is drawn with (for taps on the board).
  std::function<Engine::WorldView()> view;
};

void RegisterScenes(Engine::World& world, const SceneSetup& setup);
void BuildSplashScene(Engine::World& world);
void BuildGameScene(Engine::World& world, const SceneSetup& setup);

}  // namespace Korvane::App
