// The selected tube reads at a glance: its glow shows while it is the source tube, and its
// lifted group draws over every part of its tube (the rim does not cut it), as cubes in flight
// draw over every tube they pass; landed, they take their tube's order again.

#include <gtest/gtest.h>

#include "BoardFixture.h"

using BoardFixture::Board;
using Korvane::Block::Cube;

namespace {

class SelectionLookTest : public Board {};

TEST_F(SelectionLookTest, TheSourceTubeGlowsAndItsGroupRisesOverItsRim) {
  Play({{0, 1, 1, 2}, {0, 0, 0, 1}, {0, 0, 0, 0}});
  auto& glow = world.CreateGameObject("SelectionGlow", &T(0)->transform());
  glow.SetActive(false);
  T(0)->selectionGlow = &glow;
  Tap(T(0));
  world.Frames(2);
  ASSERT_TRUE(T(0)->IsSelected());
  EXPECT_TRUE(glow.activeSelf());
  const auto group = T(0)->TopGroupCubes();
  ASSERT_EQ(group.size(), 2u);
  for (const auto& c : group) {
    EXPECT_TRUE(c->IsRaised());
    EXPECT_GE(c->GetOrder(), Cube::kRaisedLayers) << "over its tube's glass and rim";
  }
  for (const auto& c : T(0)->SpawnedCubes()) {
    if (c->IsRaised()) continue;
    EXPECT_LT(c->GetOrder(), Cube::kRaisedLayers) << "the cube left below stays in the tube";
  }

  Tap(T(0));  // put down again
  world.Step(0.5f);
  EXPECT_FALSE(glow.activeSelf());
  for (const auto& c : T(0)->SpawnedCubes()) EXPECT_FALSE(c->IsRaised());
}

TEST_F(SelectionLookTest, CubesInFlightDrawOverEveryTubeAndLandInTheirTubesOrder) {
  Play({{0, 1, 1, 2}, {0, 0, 0, 1}, {0, 0, 0, 0}});
  Tap(T(0));
  world.Frames(2);
  Tap(T(2));
  world.Step(0.3f);
  int flying = 0;
  for (const auto& c : T(0)->SpawnedCubes())
    if (c->inFlight) {
      ++flying;
      EXPECT_TRUE(c->IsRaised());
    }
  EXPECT_EQ(flying, 2);
  world.Step(2);
  ASSERT_EQ(T(2)->CurrentCubeCount(), 2);
  for (const auto& c : T(2)->SpawnedCubes()) {
    EXPECT_FALSE(c->IsRaised());
    EXPECT_LT(c->GetOrder(), Cube::kRaisedLayers);
  }
}

}  // namespace
