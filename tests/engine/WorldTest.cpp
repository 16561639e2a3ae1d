// Which world is current while worlds come and go in any order (tests make the next one before
// the last one is gone).

#include <gtest/gtest.h>

#include <memory>

#include "engine/FixedStep.h"
#include "engine/World.h"

using namespace Engine;

TEST(WorldCurrent, AWorldThatWentAwayIsNeverCurrentAgain) {
  World* before = World::Current();
  auto first = std::make_unique<TestWorld>();
  auto second = std::make_unique<TestWorld>();  // made while the first is current
  EXPECT_EQ(World::Current(), second.get());
  first.reset();
  EXPECT_EQ(World::Current(), second.get());
  second.reset();
  // Not the first world, which is gone: what was current before both.
  EXPECT_EQ(World::Current(), before);
}

TEST(WorldCurrent, NestedWorldsFallBackInOrder) {
  World* before = World::Current();
  auto outer = std::make_unique<TestWorld>();
  {
    TestWorld inner;
    EXPECT_EQ(World::Current(), &inner);
  }
  EXPECT_EQ(World::Current(), outer.get());
  auto middle = std::make_unique<TestWorld>();
  auto last = std::make_unique<TestWorld>();
  middle.reset();  // the one the last would fall back to
  last.reset();
  EXPECT_EQ(World::Current(), outer.get());
  outer.reset();
  EXPECT_EQ(World::Current(), before);
}
