#pragma once
// The scenes of the game, as an editor would lay them out: "Splash" (the progress bar, then the
// game) and "Game" (for now the board of the test level with its controls).


namespace Engine {
class World;
}

namespace Korvane::App {

// What the app hands the scene builders (room for deployment settings and services).
struct SceneSetup {};

void RegisterScenes(Engine::World& world, const SceneSetup& setup);
void BuildSplashScene(Engine::World& world);
void BuildGameScene(Engine::World& world, const SceneSetup& setup);

}  // namespace Korvane::App
