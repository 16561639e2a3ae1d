/*
 * Checks a fixed-interval timer that is polled with IsNextTime and restarts from the query that
 * answers true. The tests advance the game clock by frames or steps and compare the frames on
 * which it ticked. They cover a separate first interval, late queries, a forced tick and a paused
 * clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/FixedStep.h"
#include "ui/IntervalTime.h"

using namespace Engine;
using Korvane::Utils::IntervalTime;

namespace {

// Frames on which the timer answered true while queried once per frame.
std::vector<int> TrueFrames(TestWorld& w, IntervalTime& t, int frames) {
  std::vector<int> out;
  for (int i = 0; i < frames; ++i) {
    w.Frames(1);
    if (t.IsNextTime()) out.push_back(Time::frameCount());
  }
  return out;
}

TEST(IntervalTimeTest, TwoSecondsQueriedEveryFrameTicksAboutEveryTwoSeconds) {
  TestWorld w;
  w.Frames(10);
  IntervalTime t(2.0f);
  auto ticks = TrueFrames(w, t, 60 * 20);
  // In 1200 frames, gaps of 120 give 10 ticks, while gaps of 121 give 9.
  ASSERT_GE(ticks.size(), 9u);
  ASSERT_LE(ticks.size(), 10u);
  // The timer was made at frame 10 and 2 s are 120 frames; float rounding can delay a tick by one
  // frame.
  EXPECT_GE(ticks[0], 10 + 120);
  EXPECT_LE(ticks[0], 10 + 121);
  for (size_t i = 1; i < ticks.size(); ++i) {
    int gap = ticks[i] - ticks[i - 1];
    EXPECT_TRUE(gap == 120 || gap == 121) << "gap " << gap << " after tick " << i;
  }
}

TEST(IntervalTimeTest, StartIntervalThenRegularOnes) {
  TestWorld w;
  IntervalTime t(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(t.interval, 1.0f);
  auto ticks = TrueFrames(w, t, 60 * 3);
  ASSERT_EQ(ticks.size(), 3u);  // about 0.5 s, 1.5 s and 2.5 s
  EXPECT_NEAR(ticks[0], 30, 1);
  EXPECT_NEAR(ticks[1] - ticks[0], 60, 1);
  EXPECT_NEAR(ticks[2] - ticks[1], 60, 1);
}

TEST(IntervalTimeTest, LateQueryShiftsTheSchedule) {
  TestWorld w;
  IntervalTime t(1.0f);
  w.Step(3.5f);  // nobody asked for 3.5 s
  // This tick comes at 3.5 s and sets the next for 4.5 s, so the query at 4.4 s is false and the
  // one at 4.6 s true.
  EXPECT_TRUE(t.IsNextTime());
  EXPECT_FALSE(t.IsNextTime());  // no catching up
  w.Step(0.9f);
  EXPECT_FALSE(t.IsNextTime());
  w.Step(0.2f);
  EXPECT_TRUE(t.IsNextTime());
}

TEST(IntervalTimeTest, ForceNextTimeMakesTheNextQueryTrue) {
  TestWorld w;
  IntervalTime t(2.0f);
  w.Frames(1);
  EXPECT_FALSE(t.IsNextTime());
  t.ForceNextTime();
  EXPECT_TRUE(t.IsNextTime());
  EXPECT_FALSE(t.IsNextTime());
  // The schedule restarts from the forced tick.
  auto ticks = TrueFrames(w, t, 130);
  ASSERT_EQ(ticks.size(), 1u);
  // Forced at frame 1, so the next is due near frame 121; the run ends at 131, well before
  // another.
  EXPECT_NEAR(ticks[0], 1 + 120, 1);
}

TEST(IntervalTimeTest, FollowsTheGameClockSoAPauseHoldsIt) {
  TestWorld w;
  IntervalTime t(1.0f);
  Time::SetTimeScale(0);
  EXPECT_TRUE(TrueFrames(w, t, 60 * 5).empty());
  Time::SetTimeScale(1);
  EXPECT_EQ(TrueFrames(w, t, 61).size(), 1u);
}

}  // namespace
