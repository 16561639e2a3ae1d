#pragma once
// The game scene proper: camera, backdrop, the three row containers, the board with its tube
// template, and the game, level and booster managers, the sound manager and the ads
// controller, wired as the game expects. The screens hang off the UI manager.

namespace Engine {
class Camera;
class World;
}  // namespace Engine

namespace Korvane::Managers {
class BoardManager;
}

namespace Korvane::App {

struct SceneSetup;

void BuildPlayScene(Engine::World& world, const SceneSetup& setup);

// The most tubes a row holds (nine, and three added, in two rows), and the room kept between
// their glasses when it is full: the camera's view is wide enough for both.
inline constexpr int kMostTubesInARow = 6;
inline constexpr float kRowMargin = 0.12f;

// Sizes and places the camera so the board's rows, with everything that rises above the upper
// row (flights, the completion cap), fill the screen between two heights given as fractions of
// it from the bottom: nothing of the board passes behind what lies above `topFraction`.
void FrameBoard(Engine::Camera& camera, const Managers::BoardManager& board, float outTubeDelta, float topFraction,
                float bottomFraction);

}  // namespace Korvane::App
