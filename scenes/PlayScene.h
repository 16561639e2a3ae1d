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

// The most tubes a row of the shipped levels holds (nine, and three added, in two rows), and
// the room kept between neighbouring glasses: the camera's view is wide enough for the fullest
// row of the board it shows.
inline constexpr int kMostTubesInARow = 6;
inline constexpr float kRowMargin = 0.12f;

// Sizes and places the camera so the board's rows in use (the centre row alone, or the upper
// and lower rows), with everything that rises above them (flights, the completion cap), fill
// the screen between two heights given as fractions of it from the bottom, and a row of
// `widestRow` tubes keeps its margins: nothing of the board passes behind what lies above
// `topFraction`.
void FrameBoard(Engine::Camera& camera, const Managers::BoardManager& board, float outTubeDelta, float topFraction,
                float bottomFraction, int widestRow, bool twoRows);

}  // namespace Korvane::App
