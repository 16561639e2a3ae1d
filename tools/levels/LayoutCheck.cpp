#include "tools/levels/LayoutCheck.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "game/board/BoardManager.h"
#include "game/board/Tube.h"
#include "game/managers/GameManager.h"
#include "scenes/PlayScene.h"
#include "scenes/Scenes.h"

namespace Korvane::Tools {

using Block::Tube;
using Block::TubeState;

namespace {

// The player's level the scene starts at: one that opens with no tutorial or message.
constexpr int kQuietLevel = 3;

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
  // The game scene itself on the game's own portrait screen, so the board is laid out and the
  // camera framed for its rows (and widened when an added tube fills a row) by the game's code.
  Engine::TestWorld world;
  world.prefs().SetInt("CurrentGameLevel", kQuietLevel);
  {
    Engine::World::BuildScope scope(world);
    App::BuildPlayScene(world, App::SceneSetup{});
  }
  Engine::Camera* camera = Engine::Camera::main();
  if (!camera) {
    fit.problem = "the game scene has no camera";
    return fit;
  }
  world.Frames(2);  // the managers start, and the view is fitted to the window
  // Until a level is laid out the scene is framed for the largest board it is made for; a
  // board that needs a wider view than that shows its cubes smaller than the game means to.
  const float largestBoardView = camera->orthographicSize;
  Managers::GameManager* game = Managers::GameManager::InstanceIfAny();
  Managers::BoardManager* board = game ? game->GetBoardManager() : nullptr;
  if (!board) {
    fit.problem = "the game scene has no board";
    return fit;
  }
  board->SetLevelData(level);
  board->StartGame();
  // Tubes can be added once the opening fall is over.
  for (int frame = 0; frame < 600; ++frame) {
    world.Frames(1);
    if (AllResting(*board)) break;
  }
  for (int i = 0; i < board->MaxAddTubePerLevel(); ++i) {
    if (!board->AddNewTube()) {
      fit.problem = fmt::format("the board took {0} added tubes, not {1}", i, board->MaxAddTubePerLevel());
      return fit;
    }
  }
  // Added tubes pop in and their rows slide to the new spacing: measure where they come to rest.
  world.Frames(90);
  const Engine::Vector3 eye = camera->transform().position();
  const Box view{
      eye.x - camera->orthographicWidth() / 2 + kViewMargin, eye.x + camera->orthographicWidth() / 2 - kViewMargin,
      eye.y - camera->orthographicHeight() / 2 + kViewMargin, eye.y + camera->orthographicHeight() / 2 - kViewMargin};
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
    for (size_t j = 0; j < boxes.size(); ++j) {
      const Box& o = boxes[j];
      if (b.left < o.right && o.left < b.right && b.bottom < o.top && o.bottom < b.top) {
        fit.problem = fmt::format("tubes {0} and {1} of {2} overlap", j, i, board->GetTubeCount());
        return fit;
      }
    }
    boxes.push_back(b);
  }
  if (camera->orthographicSize > largestBoardView * 1.001f) {
    fit.problem = fmt::format(
        "the view widens to {0:.2f} units across for its {1} tubes, past the {2:.2f} the game frames its largest "
        "board in, so every tube is drawn smaller",
        camera->orthographicWidth(), board->GetTubeCount(), 2 * largestBoardView * camera->aspect());
    return fit;
  }
  fit.fits = true;
  return fit;
}

bool FitsWithAddedTubes(int tubes) {
  if (tubes < 1) return false;
  auto level = std::make_shared<Data::LevelData>();
  Data::TubeList empty;
  for (int i = 0; i < tubes; ++i) empty.push_back(std::make_shared<Data::TubeData>());
  level->SetTubes(std::move(empty));
  return CheckFitWithAddedTubes(level).fits;
}

}  // namespace Korvane::Tools
