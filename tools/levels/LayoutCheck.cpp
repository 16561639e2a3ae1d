/*
 * Builds a level's board in a test world, lets it settle, adds tubes up to the board's own limit,
 * then holds each tube's box against the camera's view and the tubes before it. The first thing
 * that goes wrong ends the check, so the result names one problem at most. Boxes are measured only
 * after the last tube is added, since the layout to judge is the fullest one.
 */
#include "tools/levels/LayoutCheck.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/SceneParts.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "game/board/BoardManager.h"
#include "game/board/Tube.h"

namespace Korvane::Tools {

using Block::Tube;
using Block::TubeState;

namespace {

struct Box {
  float left, right, bottom, top;
};

// Starts inside out so the first corner sets all four sides. Corners (1,2), (3,2), (3,6), (1,6)
// give x 1 to 3 and y 2 to 6.
Box BoxOf(const Engine::BoxCollider2D& hit) {
  Box b{1e9f, -1e9f, 1e9f, -1e9f};
  for (auto c : hit.WorldCorners()) {
    b.left = std::min(b.left, c.x);
    b.right = std::max(b.right, c.x);
    b.bottom = std::min(b.bottom, c.y);
    b.top = std::max(b.top, c.y);
  }
  return b;
}

// Null entries are passed over, and a board with no tubes counts as resting.
bool AllResting(const Managers::BoardManager& board) {
  for (auto& t : board.SpawnedTubes())
    if (t && t->CurrentState() != TubeState::Idle && t->CurrentState() != TubeState::Completed) return false;
  return true;
}

}  // namespace

LayoutFit CheckFitWithAddedTubes(const std::shared_ptr<const Data::LevelData>& level) {
  LayoutFit fit;
  Engine::LogCapture quiet;
  Engine::TestWorld world;  // the game's own portrait screen
  Engine::Camera& camera = App::MakeMainCamera(world, Engine::Color::black());
  Managers::BoardManager* board = nullptr;
  {
    Engine::World::BuildScope scope(world);
    board = &App::MakeBoard(world);
  }
  board->SetLevelData(level);
  board->StartGame();
  // Tubes can be added once the opening fall is over.
  for (int frame = 0; frame < 600; ++frame) {
    // A board still moving after 600 frames is not reported here; whether AddNewTube accepts a
    // tube then decides.
    world.Frames(1);
    if (AllResting(*board)) break;
  }
  for (int i = 0; i < board->MaxAddTubePerLevel(); ++i) {
    if (!board->AddNewTube()) {
      fit.problem = fmt::format("the board took {0} added tubes, not {1}", i, board->MaxAddTubePerLevel());
      return fit;
    }
  }

  const Engine::Vector3 eye = camera.transform().position();
  // With the eye at x 0 and a view 10 wide, x runs from -4.8 to 4.8. A box exactly on that line
  // still fits.
  const Box view{
      eye.x - camera.orthographicWidth() / 2 + kViewMargin, eye.x + camera.orthographicWidth() / 2 - kViewMargin,
      eye.y - camera.orthographicHeight() / 2 + kViewMargin, eye.y + camera.orthographicHeight() / 2 - kViewMargin};
  std::vector<Box> boxes;
  for (int i = 0; i < board->GetTubeCount(); ++i) {
    Tube* tube = board->GetTube(i);
    if (!tube || !tube->hitBox) {
      fit.problem = fmt::format("tube {0} has no body", i);
      return fit;
    }
    Box b = BoxOf(*tube->hitBox);
    if (b.left < view.left || b.right > view.right || b.bottom < view.bottom || b.top > view.top) {
      fit.problem = fmt::format(
          "tube {0} of {1} spans x {2:.2f} to {3:.2f}, y {4:.2f} to {5:.2f}; the view less its margin is x {6:.2f} to "
          "{7:.2f}, y {8:.2f} to {9:.2f}",
          i, board->GetTubeCount(), b.left, b.right, b.bottom, b.top, view.left, view.right, view.bottom, view.top);
      return fit;
    }
    // Looking only at earlier tubes tests each pair once. Every earlier tube pushed one box, so
    // `j` is also its tube number. The comparisons are strict: x 0 to 1 and x 1 to 2 share an edge
    // but do not overlap.
    for (size_t j = 0; j < boxes.size(); ++j) {
      const Box& o = boxes[j];
      if (b.left < o.right && o.left < b.right && b.bottom < o.top && o.bottom < b.top) {
        fit.problem = fmt::format("tubes {0} and {1} of {2} overlap", j, i, board->GetTubeCount());
        return fit;
      }
    }
    boxes.push_back(b);
  }
  fit.fits = true;
  return fit;
}

}  // namespace Korvane::Tools
