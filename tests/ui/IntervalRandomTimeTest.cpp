/*
 * Checks a timer that picks its next due time at random between two bounds. IsNextTime just asks,
 * RandomNextTime sets a new due time, and IsAutoNextTime does both when due. Seeding Random before
 * the timer is used makes a schedule repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/FixedStep.h"
#include "engine/Random.h"
#include "ui/IntervalRandomTime.h"

using namespace Engine;
using Korvane::Utils::IntervalRandomTime;

namespace {

TEST(IntervalRandomTimeTest, NewTimerIsDueAtOnceAndStaysDueUntilRescheduled) {
  TestWorld w;
  w.Frames(1);
  IntervalRandomTime t(1.0f, 2.0f);
  EXPECT_FLOAT_EQ(t.x(), 1.0f);
  EXPECT_FLOAT_EQ(t.y(), 2.0f);
  // Asking does not move the schedule, so five queries seven frames apart all answer true.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(t.IsNextTime()) << i;
    w.Frames(7);
  }
  t.RandomNextTime();
  EXPECT_FALSE(t.IsNextTime());
  EXPECT_GE(t.nextTime, Time::time() + 1.0f);
  EXPECT_LE(t.nextTime, Time::time() + 2.0f);
}

TEST(IntervalRandomTimeTest, AutoTicksFallInsideTheRange) {
  TestWorld w;
  Random::InitState(2024);
  w.Frames(1);
  IntervalRandomTime t(0.5f, 1.5f);
  std::vector<float> ticks;
  // 3600 frames are 60 s. With gaps of at least 0.5 s there can be about 121 ticks, hence the
  // upper bound of 125.
  for (int i = 0; i < 60 * 60; ++i) {
    if (t.IsAutoNextTime()) ticks.push_back(Time::time());
    w.Frames(1);
  }
  ASSERT_GT(ticks.size(), 30u);  // about one a second on average
  ASSERT_LT(ticks.size(), 125u);
  float shortest = 10, longest = 0;
  for (size_t i = 1; i < ticks.size(); ++i) {
    float gap = ticks[i] - ticks[i - 1];
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
  }
  const float frame = 1.0f / 60.0f;
  EXPECT_GE(shortest, 0.5f);
  // A due time is noticed at the next query, so a gap may run one frame over: 1.5 + 0.0167 s, plus
  // rounding.
  EXPECT_LE(longest, 1.5f + frame + 1e-4f);
  EXPECT_LT(shortest, 0.7f);  // the gaps really vary
  EXPECT_GT(longest, 1.3f);
}

TEST(IntervalRandomTimeTest, SameSeedSameSchedule) {
  auto schedule = [] {
    TestWorld w;
    Random::InitState(99);
    w.Frames(1);
    IntervalRandomTime t(0.2f, 3.0f);
    std::vector<int> frames;
    for (int i = 0; i < 600; ++i) {
      if (t.IsAutoNextTime()) frames.push_back(Time::frameCount());
      w.Frames(1);
    }
    return frames;
  };
  EXPECT_EQ(schedule(), schedule());
}

}  // namespace
