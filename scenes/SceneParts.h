#pragma once
// Pieces that several scenes (and the level tool's pictures) lay out the same way: the main
// camera, the painted backdrop that fills the view, and the board with its three rows and the
// dressed tube template.

#include "engine/Math.h"

namespace Engine {
class World;
class Camera;
class SpriteRenderer;
}  // namespace Engine

namespace Korvane::Managers {
class BoardManager;
}

namespace Korvane::App {

// Orthographic, 5 units up from the centre, looking along +z from z = -10; tagged "MainCamera".
Engine::Camera& MakeMainCamera(Engine::World& world, Engine::Color background);
// The backdrop as a world sprite under everything, sized to cover the view at any aspect.
Engine::SpriteRenderer& MakeBackdrop(Engine::World& world);
// Sizes and centres the backdrop on the camera so its art, kept in proportion, covers the
// whole window (beyond the camera's viewport too).
void CoverWindow(Engine::SpriteRenderer& backdrop, const Engine::Camera& camera);
// How far the upper row's drawing order lies above the lower row's: above every part of a tube,
// below a raised cube (lifted or flying, Cube::kRaisedLayers), which draws over both rows.
inline constexpr int kUpperRowSorting = 60;

// "boardManager" with rowUp/rowCenter/rowDown on the view's centre line (two rows one above the
// other, or one in the middle) and the tube template.
Managers::BoardManager& MakeBoard(Engine::World& world);

}  // namespace Korvane::App
