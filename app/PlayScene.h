#pragma once
// The game scene proper: camera, backdrop, the three row containers, the board with its tube
// template, and the game, level and booster managers, the sound manager and the ads
// controller, wired as the game expects. The screens hang off the UI manager.

namespace Engine {
class World;
}

namespace Korvane::App {

struct SceneSetup;

void BuildPlayScene(Engine::World& world, const SceneSetup& setup);

}  // namespace Korvane::App
