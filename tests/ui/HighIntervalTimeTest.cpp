#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "ui/HighIntervalTime.h"
#include "ui/IntervalTime.h"

using namespace Engine;
using Korvane::Utils::HighIntervalTime;

namespace {

TEST(HighIntervalTimeTest, FirstQueryIsTrue) {
  TestWorld w;
  HighIntervalTime t(5.0f);
  EXPECT_TRUE(t.IsNextTime());  // at time zero too
  EXPECT_FALSE(t.IsNextTime());
}

TEST(HighIntervalTimeTest, CatchesUpOneIntervalPerQueryAfterALongGap) {
  TestWorld w;
  HighIntervalTime t(1.0f);
  w.Step(5.5f);
  ASSERT_NEAR(Time::time(), 5.5f, 1e-4f);
  for (int tick = 0; tick <= 5; ++tick) EXPECT_TRUE(t.IsNextTime()) << "tick " << tick;
  EXPECT_FALSE(t.IsNextTime());
  EXPECT_FLOAT_EQ(t.nextTime, 6.0f);
  // False on every frame before 6 s, true on the first at or after it.
  int firstTrue = -1;
  for (int i = 0; i < 60 && firstTrue < 0; ++i) {
    w.Frames(1);
    if (t.IsNextTime()) {
      firstTrue = Time::frameCount();
    } else {
      EXPECT_LT(Time::time(), 6.0f) << "frame " << Time::frameCount();
    }
  }
  ASSERT_GT(firstTrue, 0);
  EXPECT_NEAR(firstTrue, 360, 1);
}

TEST(HighIntervalTimeTest, DoesNotDriftWhereTheShiftingTimerDoes) {
  // A quarter second is 15 frames exactly: the steady timer ticks every 15 frames, the
  // shifting one loses a frame each time it answers a frame late.
  TestWorld w;
  HighIntervalTime steady(0.25f);
  Korvane::Utils::IntervalTime shifting(0.25f);
  int steadyTicks = 0, shiftingTicks = 0;
  for (int i = 0; i < 60 * 60; ++i) {
    w.Frames(1);
    steadyTicks += steady.IsNextTime() ? 1 : 0;
    shiftingTicks += shifting.IsNextTime() ? 1 : 0;
  }
  EXPECT_NEAR(steadyTicks, 240, 1);
  EXPECT_LT(shiftingTicks, 230);
}

}  // namespace
