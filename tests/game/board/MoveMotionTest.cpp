// How cubes move as a player sees them: a lifted group leaves along its path from where it was
// lifted, every frame a step no larger than the path's own, and however quickly tubes are tapped,
// every cube that comes to rest sits exactly on its cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BoardFixture.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardManager.h"

using namespace Engine;
using namespace BoardFixture;
using Korvane::Block::Cube;
using Korvane::Block::Tube;
using Korvane::Managers::BoardManager;

namespace {

constexpr float kLift = 0.75f;       // the elevation height without a game configuration
constexpr float kFlight = 0.8f;      // the flight's duration without one
constexpr float kDt = 1.0f / 60.0f;  // the fixture's frame

using MoveMotionTest = Board;

// The largest distance the path itself covers in one frame, with the flight's easing (t squared).
float LargestPathStep(Vector3 start, Vector3 out1, Vector3 out2, Vector3 end) {
  float largest = 0;
  Vector3 prev = start;
  for (float e = kDt; e < kFlight + 2 * kDt; e += kDt) {
    float t = std::min(1.0f, e / kFlight);
    Vector3 p = BoardManager::CalculatePositionAlongPath(start, out1, out2, end, t * t);
    largest = std::max(largest, Vector3::Distance(prev, p));
    prev = p;
  }
  return largest;
}

TEST_F(MoveMotionTest, ALiftedGroupFliesFromWhereItWasLiftedWithoutSinkingOrJumping) {
  // Tapping the target at once (the group still rising) and after it has risen.
  for (int risenFrames : {0, 30}) {
    Play({{0, 1, 1, 1}, {0, 0, 0, 0}, {2, 2, 2, 2}});
    Tube* source = T(0);
    Tube* target = T(1);
    std::vector<Ref<Cube>> group = source->TopGroupCubes();
    ASSERT_EQ(group.size(), 3u);
    std::vector<Vector3> cells;
    for (int i = 0; i < 3; ++i) cells.push_back(source->GetCubePlacementPointWorld(2 - i));  // top-most first
    Tap(source);
    world.Frames(risenFrames);
    std::vector<Vector3> startAt;
    for (auto& c : group) startAt.push_back(c->transform().position());
    Tap(target);
    std::vector<std::vector<Vector3>> track(3);
    for (int f = 0; f < 120; ++f) {
      for (size_t i = 0; i < 3; ++i) track[i].push_back(group[i]->transform().position());
      world.Frames(1);
    }
    for (size_t i = 0; i < 3; ++i) {
      Vector3 end = target->GetCubePlacementPointWorld(static_cast<int>(i));
      float allowed =
          LargestPathStep(startAt[i], source->GetOutTubePosition(), target->GetOutTubePosition(), end) * 1.05f + 1e-3f;
      float worst = 0;
      for (size_t f = 1; f < track[i].size(); ++f) worst = std::max(worst, Vector3::Distance(track[i][f - 1], track[i][f]));
      EXPECT_LE(worst, allowed) << "cube " << i << " jumped, after " << risenFrames << " frames of rising";
      // While it waits for its turn (0.1 s a place) it stays where it was, never sinking back.
      for (size_t f = 0; f < 6 * i; ++f)
        EXPECT_GE(track[i][f].y, std::min(startAt[i].y, cells[i].y + kLift) - 1e-3f)
            << "cube " << i << " sank at frame " << f;
      EXPECT_LT(Vector3::Distance(group[i]->transform().position(), end), 1e-3f) << "cube " << i << " landed";
    }
  }
}

// Where a cube should be when nothing moves: its cell, or its cell plus the lift when its tube
// is the selected one and it is in the top group.
void ExpectEveryCubeAtRest(BoardManager& board, const std::string& what) {
  for (int t = 0; t < board.GetTubeCount(); ++t) {
    Tube* tube = board.GetTube(t);
    auto cubes = tube->SpawnedCubes();
    auto top = tube->TopGroupCubes();
    for (size_t i = 0; i < cubes.size(); ++i) {
      Vector3 want = tube->GetCubePlacementPointWorld(static_cast<int>(i));
      bool lifted = tube->IsSelected() && std::find(top.begin(), top.end(), cubes[i]) != top.end();
      if (lifted) want.y += kLift;
      EXPECT_LT(Vector3::Distance(cubes[i]->transform().position(), want), 1e-3f)
          << what << ": tube " << t << " cube " << i << (lifted ? " (lifted)" : "") << " at y "
          << cubes[i]->transform().position().y << ", its place is " << want.y;
    }
  }
}

TEST_F(MoveMotionTest, QuickTapsInAnyOrderLeaveEveryCubeOnItsCell) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    Play({{1, 2, 1, 2}, {2, 1, 2, 1}, {0, 0, 0, 0}, {0, 0, 1, 2}, {0, 1, 2, 1}});
    std::uniform_int_distribution<int> tube(0, board->GetTubeCount() - 1), pause(0, 15);
    for (int step = 0; step < 40; ++step) {
      Tap(T(tube(rng)));
      world.Frames(pause(rng));  // from a same-frame double tap to a quarter of a second
    }
    world.Step(3.0f);
    ExpectEveryCubeAtRest(*board, "seed " + std::to_string(seed));
    if (HasFailure()) return;
  }
}

}  // namespace
