/*
 * Steps a TestWorld through simulated time and checks what tweens do to a float: its value at
 * given moments and how often the completion and kill callbacks ran. A Probe hands its own field
 * to Tweens::To as a getter and a setter, the world's tween manager then advances it, and the test
 * reads the field back after w.Frames or w.Step. A world must exist before a tween is made, since
 * making one without it yields an inactive tween. Most expected values follow from a default frame
 * of 1/60 s, so 60 frames are one second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {
// A value with its tween, and what its callbacks saw.
struct Probe {
  float value = 0;
  int completes = 0;
  int kills = 0;
  float valueAtComplete = -1;
  // The lambdas capture this, so a probe must stay at its address while its tween can still run. A
  // test that sets OnComplete again replaces the counter installed here and has to raise completes
  // itself if it wants the count.
  TweenPtr To(float end, float duration) {
    return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration)
        ->OnComplete([this] {
          ++completes;
          valueAtComplete = value;
        })
        ->OnKill([this] { ++kills; });
  }
};

class TweenTest : public ::testing::Test {
 protected:
  TestWorld w;
  Probe a, b;
};

// Makes a linear 1 s tween of `value` to 10 on its first Update.
struct StartsInUpdate : Component {
  // Must be set before the first frame, as Update dereferences it without a check.
  Probe* probe = nullptr;
  double madeAt = -1;
  double completedAt = -1;
  void Update() override {
    // Game time is not negative, so -1 marks "not made yet" and later frames leave the running
    // tween alone.
    if (madeAt >= 0) return;
    madeAt = Time::timeAsDouble();
    // This OnComplete takes the place of the probe's, hence the increment of completes inside it.
    probe->To(10, 1)->SetEase(Ease::Linear)->OnComplete([this] {
      ++probe->completes;
      completedAt = Time::timeAsDouble();
    });
  }
};
}  // namespace

TEST_F(TweenTest, ReachesItsEndAtTheFrameWhereTheDurationHasPassedAndCompletesOnce) {
  a.To(10, 1)->SetEase(Ease::Linear);
  // 59 frames of 1/60 s put a linear tween at 10 * 59/60, about 9.833, one frame short of the end.
  w.Frames(59);
  EXPECT_NEAR(a.value, 10.0f * 59 / 60, 1e-3f);
  EXPECT_EQ(a.completes, 0);
  w.Frames(1);
  EXPECT_EQ(a.value, 10.0f);
  EXPECT_EQ(a.completes, 1);
  EXPECT_EQ(a.valueAtComplete, 10.0f);  // OnComplete runs after the final value is set
  w.Frames(30);
  EXPECT_EQ(a.completes, 1);
  EXPECT_EQ(a.kills, 1);  // finished tweens are killed
  EXPECT_EQ(w.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, ATweenMadeDuringUpdateStartsCountingFromThatFrame) {
  auto& go = w.CreateGameObject("starter");
  auto& s = go.AddComponent<StartsInUpdate>();
  s.probe = &a;
  w.Frames(1);
  EXPECT_EQ(a.value, 0.0f);  // not advanced in the frame it was made in
  // Frame 1 made the tween, so after 60 frames in total it has advanced 59 times. Frame 61 is its
  // sixtieth step and the one that completes it, which puts 1.0 s between madeAt and completedAt.
  w.Frames(59);
  EXPECT_EQ(a.completes, 0);
  w.Frames(1);
  EXPECT_EQ(a.completes, 1);
  EXPECT_EQ(a.value, 10.0f);
  EXPECT_NEAR(s.completedAt - s.madeAt, 1.0, 1e-4);
}

// A step that does not divide the duration ends on the frame that passes it: with 0.3 s steps and
// 1 s, three frames reach 0.9 and the fourth reaches 1.2, yet the value is exactly 1. The 1/50 row
// requires completion to absorb float rounding, or it would come one frame late.
TEST(TweenStepTest, CompletesOnTheFirstFrameAtOrPastTheDurationForAnyStep) {
  struct Case {
    float step;
    float duration;
    int frames;  // frames until the end value
  };
  const Case cases[] = {
      {1.0f / 60, 0.5f, 30}, {1.0f / 30, 0.5f, 15},  {0.1f, 0.5f, 5},      {1.0f / 144, 0.5f, 72},
      {0.3f, 1.0f, 4},       {1.0f / 60, 0.35f, 21}, {1.0f / 50, 0.5f, 25}};  // 1/50 as a float is a hair short: 25
                                                                              // steps sum below 0.5
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " duration " << c.duration);
    TestWorld w(c.step);
    Probe p;
    p.To(1, c.duration)->SetEase(Ease::Linear);
    // Stopping one frame early and then adding one pins the exact frame, so both an early and a
    // late completion fail.
    w.Frames(c.frames - 1);
    EXPECT_LT(p.value, 1.0f);
    EXPECT_EQ(p.completes, 0);
    w.Frames(1);
    EXPECT_EQ(p.value, 1.0f);
    EXPECT_EQ(p.completes, 1);
  }
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
  a.To(10, 1)->SetEase(Ease::Linear)->SetDelay(0.5f);
  w.Frames(10);
  EXPECT_EQ(a.value, 0.0f);
  a.value = 4;  // changed during the delay: the tween starts from here
  // These 50 frames bring the total to 60, or 1 s: 0.5 s of delay and half of the tween. Starting
  // from 4, the value is 4 + (10 - 4) * 0.5 = 7; a start value read at creation would give 5.
  w.Frames(20 + 30);
  EXPECT_NEAR(a.value, 7.0f, 1e-4f);
  w.Frames(29);
  EXPECT_EQ(a.completes, 0);
  w.Frames(1);  // 0.5 s delay + 1 s
  EXPECT_EQ(a.value, 10.0f);
  EXPECT_EQ(a.completes, 1);
}

TEST_F(TweenTest, EasesWithOutQuadUnlessToldOtherwise) {
  auto t = a.To(10, 1);
  EXPECT_EQ(t->GetEase(), Ease::OutQuad);
  b.To(10, 1)->SetEase(Ease::OutBack);
  w.Step(0.5f);
  // OutQuad is 1 - (1 - t)^2, so half the time gives 0.75 of the way.
  EXPECT_NEAR(a.value, 7.5f, 1e-4f);
  // OutBack at t = 0.5 is 1 - 2.70158 / 8 + 1.70158 / 4 = 1.0876975, past the end before it
  // settles back on it.
  EXPECT_NEAR(b.value, 10.876975f, 1e-3f);  // back curves overshoot the end
  w.Step(0.5f);
  EXPECT_EQ(b.value, 10.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
  a.To(10, 0);
  // Even with no duration the test allows one frame for the end value to arrive; the three frames
  // after it show that the completion is not repeated.
  w.Frames(1);
  EXPECT_EQ(a.value, 10.0f);
  EXPECT_EQ(a.completes, 1);
  w.Frames(3);
  EXPECT_EQ(a.completes, 1);
}

// Each loop lasts 1 s, so the whole part of the time picks the loop and the rest the place in it.
// At 1.25 s Restart is at 2.5 on a fresh run, while Yoyo is a quarter of the way back at 7.5. An
// even number of yoyo loops therefore ends at the start value 0, an odd number at 10.
TEST(TweenLoopTest, LoopsRunTheirCourseAndEndWhereTheLastLoopEnds) {
  struct Check {
    float at;
    float value;
  };
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<Check> checks;  // seconds from the start -> value
    float total;
    float endValue;
  };
  const Case cases[] = {
      {"restart x2", 2, LoopType::Restart, {{0.5f, 5}, {1.25f, 2.5f}, {1.75f, 7.5f}}, 2, 10},
      {"yoyo x2 comes back", 2, LoopType::Yoyo, {{0.5f, 5}, {1.25f, 7.5f}, {1.75f, 2.5f}}, 2, 0},
      {"yoyo x3 ends at the end", 3, LoopType::Yoyo, {{1.5f, 5}, {2.25f, 2.5f}}, 3, 10},
      {"one loop", 1, LoopType::Yoyo, {{0.5f, 5}}, 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    Probe p;
    p.To(10, 1)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type);
    float now = 0;
    for (const auto& check : c.checks) {
      // Check times are absolute and Step takes a span, so the time already played is subtracted.
      w.Step(check.at - now);
      now = check.at;
      EXPECT_NEAR(p.value, check.value, 1e-3f) << "at " << check.at;
    }
    // Leaves one frame before the total, so the single frame below has to be the one that
    // completes the last loop.
    w.Step(c.total - now - 1.0f / 60);
    EXPECT_EQ(p.completes, 0);
    w.Frames(1);
    EXPECT_EQ(p.value, c.endValue);
    EXPECT_EQ(p.completes, 1);
  }
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndCompleteDoesNothingToThem) {
  auto t = a.To(10, 1)->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Yoyo);
  EXPECT_TRUE(std::isinf(t->Duration()));
  // Ten whole loops and a half: loop index 10 is even and runs forward, giving 5. The steps below
  // reach 10.75 s and 11.75 s, the latter in loop 11, where 10 - 7.5 = 2.5.
  w.Step(10.5f);
  EXPECT_NEAR(a.value, 5.0f, 1e-3f);
  w.Step(0.25f);
  EXPECT_NEAR(a.value, 7.5f, 1e-3f);  // an even loop: forward again
  w.Step(1.0f);
  EXPECT_NEAR(a.value, 2.5f, 1e-3f);  // an odd one: on its way back
  t->Complete();
  w.Frames(1);
  EXPECT_EQ(a.completes, 0);
  EXPECT_TRUE(t->IsActive());
  EXPECT_EQ(t->CompletedLoops(), 11);
  t->Kill(true);  // no end to jump to: just stops
  EXPECT_EQ(a.completes, 0);
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZeroAndScaledOnesFreeze) {
  // SetUpdate(true) puts this tween on unscaled time; b keeps the default and follows timeScale.
  a.To(10, 1)->SetUpdate(true);
  b.To(10, 1);
  w.time().timeScale = 0;
  w.Step(1.0f);
  EXPECT_EQ(a.value, 10.0f);
  EXPECT_EQ(a.completes, 1);
  EXPECT_EQ(b.value, 0.0f);
  w.time().timeScale = 0.5f;
  // Step counts unscaled seconds, so one second at scale 0.5 moves b by half a second.
  w.Step(1.0f);
  EXPECT_NEAR(b.value, 7.5f, 1e-3f);  // half a second of game time, OutQuad
}

TEST_F(TweenTest, KillTargetStopsOnlyThatTargetsTweens) {
  // The integers serve as tags: only their addresses are handed to the tweens, and their values
  // play no part.
  int targetA = 0, targetB = 0;
  Probe a2, untagged;
  a.To(10, 1)->SetTarget(&targetA);
  a2.To(10, 1)->SetTarget(&targetA);
  b.To(10, 1)->SetTarget(&targetB);
  untagged.To(10, 1);
  w.Step(0.5f);
  // Kill returns how many tweens it stopped. Both stand at 7.5 here, OutQuad at half time, and b
  // has to pass that value later to prove that it kept running.
  EXPECT_EQ(Tweens::Kill(&targetA), 2);
  float frozen = a.value;
  w.Step(0.25f);
  EXPECT_EQ(a.value, frozen);
  EXPECT_EQ(a.kills, 1);
  EXPECT_EQ(a2.kills, 1);
  EXPECT_EQ(a.completes + a2.completes, 0);  // killing does not complete
  EXPECT_GT(b.value, frozen);
  EXPECT_GT(untagged.value, frozen);
  EXPECT_EQ(Tweens::Kill(&targetB, true), 1);  // completing first: at its end, OnComplete fired
  EXPECT_EQ(b.value, 10.0f);
  EXPECT_EQ(b.completes, 1);
  // Tweens that were already killed no longer match their target, so a second call finds nothing.
  EXPECT_EQ(Tweens::Kill(&targetA), 0);
  w.Step(1.0f);
  EXPECT_EQ(untagged.completes, 1);
}

TEST_F(TweenTest, PausePlayBackwardsAndForward) {
  // With auto-kill on, the tween would be dropped at its end and could not be played back from
  // there later in the test.
  auto t = a.To(10, 1)->SetEase(Ease::Linear)->SetAutoKill(false);
  w.Step(0.5f);
  EXPECT_NEAR(a.value, 5.0f, 1e-3f);
  t->Pause();
  EXPECT_FALSE(t->IsPlaying());
  w.Step(0.5f);
  EXPECT_NEAR(a.value, 5.0f, 1e-3f);
  t->Play();
  w.Step(0.25f);
  EXPECT_NEAR(a.value, 7.5f, 1e-3f);
  t->PlayBackwards();
  EXPECT_TRUE(t->IsBackwards());
  // Backwards time is subtracted from the position: 0.75 s - 0.5 s = 0.25 s, so the value is 2.5.
  // The next half second would go below zero and stops at the start instead.
  w.Step(0.5f);
  EXPECT_NEAR(a.value, 2.5f, 1e-3f);
  w.Step(0.5f);  // reaches the start and waits there
  EXPECT_EQ(a.value, 0.0f);
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_EQ(a.completes, 0);
  t->PlayForward();
  w.Step(1.0f);
  EXPECT_EQ(a.value, 10.0f);
  EXPECT_EQ(a.completes, 1);
  EXPECT_TRUE(t->IsActive());  // kept: auto-kill is off
  t->Play();                   // at its end already: nothing to play, nothing completes again
  w.Step(0.5f);
  EXPECT_EQ(a.completes, 1);
  t->PlayBackwards();
  w.Step(0.25f);
  EXPECT_NEAR(a.value, 7.5f, 1e-3f);
  EXPECT_FALSE(t->IsComplete());
}

TEST_F(TweenTest, RestartGoesBackToTheStartAndPlaysTheDelayAgain) {
  auto t = a.To(10, 1)->SetEase(Ease::Linear)->SetDelay(0.5f);
  w.Step(1.0f);
  EXPECT_NEAR(a.value, 5.0f, 1e-3f);
  // The value returns to the start inside the call, without waiting for a frame. The delay runs
  // again, so 0.4 s later nothing has moved, and at 1.0 s the tween is halfway as before.
  t->Restart();
  EXPECT_EQ(a.value, 0.0f);
  w.Step(0.4f);
  EXPECT_EQ(a.value, 0.0f);
  w.Step(0.6f);
  EXPECT_NEAR(a.value, 5.0f, 1e-3f);
  // Passing false skips the delay, so 0.25 s already gives 2.5.
  t->Restart(false);
  w.Step(0.25f);
  EXPECT_NEAR(a.value, 2.5f, 1e-3f);
  w.Step(0.75f);
  EXPECT_EQ(a.completes, 1);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndKillDoesNotComplete) {
  auto t = a.To(10, 1)->SetDelay(5);
  auto u = b.To(10, 1);
  w.Frames(1);
  // The tween is still inside its 5 s delay; Complete skips the rest of it and sets the end value
  // at once. The repeated calls below act on an ended tween and must leave both counters at 1.
  t->Complete();
  EXPECT_EQ(a.value, 10.0f);
  EXPECT_EQ(a.completes, 1);
  EXPECT_FALSE(t->IsActive());
  t->Complete();
  t->Kill(true);
  EXPECT_EQ(a.completes, 1);
  EXPECT_EQ(a.kills, 1);
  u->Kill();
  float frozen = b.value;
  w.Step(1.0f);
  EXPECT_EQ(b.value, frozen);
  EXPECT_EQ(b.completes, 0);
  EXPECT_EQ(b.kills, 1);
}

TEST_F(TweenTest, ATweenMadeInACallbackStartsOnTheNextFrame) {
  TweenPtr second;
  // The callback runs during the tween pass of frame 60. The new tween must not be advanced in
  // that same pass, so it needs 60 further frames to finish.
  a.To(10, 1)->OnComplete([&] { second = b.To(10, 1)->SetEase(Ease::Linear); });
  w.Step(1.0f);
  ASSERT_TRUE(second);
  EXPECT_EQ(b.value, 0.0f);
  w.Frames(59);
  EXPECT_EQ(b.completes, 0);
  w.Frames(1);
  EXPECT_EQ(b.completes, 1);
}

TEST_F(TweenTest, CallbacksMayKillTweensBeforeOrAfterThemInTheList) {
  Probe c;
  TweenPtr later;
  auto early = a.To(10, 1);
  // The callback captures `later` by reference because it is assigned below, before the first
  // frame. It then kills both tweens again on each frame, and the kill total of 2 shows that
  // repeats do not count.
  b.To(10, 1)->OnUpdate([&] {
    early->Kill();
    later->Kill();
  });
  later = c.To(10, 1);
  w.Frames(1);
  // The tween ahead of b in the list had already moved in this frame, so it keeps one frame of
  // progress, unlike the one behind it.
  float earlyValue = a.value;
  EXPECT_EQ(c.value, 0.0f);  // killed before its turn in this frame
  w.Step(1.0f);
  EXPECT_EQ(a.value, earlyValue);
  EXPECT_EQ(c.value, 0.0f);
  EXPECT_EQ(b.completes, 1);
  EXPECT_EQ(a.kills + c.kills, 2);
}

TEST_F(TweenTest, ATweenMayKillItselfOrEverythingFromItsOwnCallbacks) {
  TweenPtr self = a.To(10, 1);
  // The callback uses a plain pointer so that the tween does not hold an owning reference to
  // itself.
  Tween* raw = self.get();
  self->OnUpdate([&a = a, raw] {
    // OutQuad first passes 5 on frame 18, at t = 0.3, where the value is 5.1; the kill then comes
    // from inside the tween's own update.
    if (a.value > 5) raw->Kill();
  });
  int killedByTarget = -1;
  int target = 0;
  b.To(10, 0.5f)->SetTarget(&target)->OnComplete([&] {
    ++b.completes;
    killedByTarget = Tweens::Kill(&target);
  });
  Probe c;
  c.To(10, 2)->OnUpdate([&] {
    // Over 2 s the value passes 9 after about 1.37 s. By then a and b have ended, so KillAll
    // reaches just the tween whose callback is running.
    if (c.value > 9) Tweens::KillAll();
  });
  self.reset();  // the manager keeps it while it runs
  w.Step(2.0f);
  EXPECT_GT(a.value, 5.0f);
  EXPECT_LT(a.value, 10.0f);
  EXPECT_EQ(a.completes, 0);
  EXPECT_EQ(killedByTarget, 1);  // still active while its OnComplete runs
  EXPECT_EQ(b.completes, 1);
  EXPECT_EQ(b.kills, 1);  // and killed once, not again by auto-kill
  EXPECT_EQ(c.kills, 1);
  EXPECT_LT(c.value, 10.0f);
  EXPECT_EQ(w.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, OnCompleteMayRestartItsOwnTween) {
  int rounds = 0;
  TweenPtr t = a.To(10, 1)->SetEase(Ease::Linear);
  t->OnComplete([&] {
    // A restart from inside OnComplete has to win over auto-kill. Two of them plus the first run
    // make three rounds of one second, which fills the 3 s exactly; the third completion does not
    // restart and lets the tween end.
    if (++rounds < 3) t->Restart();
  });
  w.Step(3.0f);
  EXPECT_EQ(rounds, 3);
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(a.value, 10.0f);
}

TEST_F(TweenTest, VectorColourAndRotationValuesInterpolate) {
  Vector2 v2;
  Vector3 v3{1, 2, 3};
  Color c = Color::black();
  Quaternion q;
  Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{4, -4}, 1)->SetEase(Ease::Linear);
  Tweens::To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3{3, 2, 1}, 1)->SetEase(Ease::Linear);
  Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color(1, 0.5f, 0, 0), 1)->SetEase(Ease::Linear);
  Tweens::To([&] { return q; }, [&](Quaternion x) { q = x; }, Quaternion::Euler(0, 0, 90), 1)->SetEase(Ease::Linear);
  // Half time is the midpoint of each component: alpha goes from 1 to 0 and stands at 0.5, green
  // from 0 to 0.5 and stands at 0.25.
  w.Step(0.5f);
  EXPECT_NEAR(v2.x, 2, 1e-3f);
  EXPECT_NEAR(v2.y, -2, 1e-3f);
  EXPECT_NEAR(v3.x, 2, 1e-3f);
  EXPECT_NEAR(v3.z, 2, 1e-3f);
  EXPECT_NEAR(c.r, 0.5f, 1e-3f);
  EXPECT_NEAR(c.g, 0.25f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(q, Quaternion::identity()), 45.0f, 0.1f);  // slerp: half the angle
  EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 0, 90)), 45.0f, 0.1f);
  w.Step(0.5f);
  // At the end the values are compared exactly, so the end value itself has to be set, not a blend
  // that lands close to it.
  EXPECT_EQ(v3, (Vector3{3, 2, 1}));
  EXPECT_EQ(c, Color(1, 0.5f, 0, 0));
  EXPECT_EQ(q, Quaternion::Euler(0, 0, 90));
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  a.value = 3;
  a.To(2, 1)->SetRelative();
  // The end is the start plus the offset: 3 + 2 = 5.
  w.Step(1.0f);
  EXPECT_EQ(a.value, 5.0f);
}

TEST_F(TweenTest, ElapsedAndDurationCountLoopsButNotTheDelay) {
  auto t = a.To(10, 1)->SetEase(Ease::Linear)->SetDelay(0.5f)->SetLoops(3);
  EXPECT_FLOAT_EQ(t->Duration(), 3.0f);
  EXPECT_FLOAT_EQ(t->Duration(false), 1.0f);
  // 2.0 s less the 0.5 s delay is 1.5 s of play: one finished loop and 0.5 s of the second.
  // Passing false asks for the time within a single loop.
  w.Step(2.0f);
  EXPECT_NEAR(t->Elapsed(), 1.5f, 1e-3f);
  EXPECT_NEAR(t->Elapsed(false), 0.5f, 1e-3f);
  EXPECT_EQ(t->CompletedLoops(), 1);
}

TEST(TweenNoWorldTest, WithoutAWorldTheTweenIsDroppedWithAnError) {
  // Uses TEST without the fixture, whose world would become the current one. Tweens::To still
  // returns a tween that can be called, just an inactive one, so chained setters have an object to
  // work on.
  ASSERT_EQ(World::Current(), nullptr);
  LogCapture logs;
  float v = 0;
  auto t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(logs.ContainsAt(LogLevel::Error, "Tween: no running world"));
}
