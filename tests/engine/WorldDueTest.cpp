// When the world next has something to do on its own, for a loop that sleeps in between.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/TweenHelpers.h"

using namespace Engine;

namespace {

// Run reads kind and seconds when it is started, so both have to be set before StartCoroutine. The
// NextFrame and Until kinds never finish, so done stays false for them.
struct Sleeper : Component {
  enum class Kind { Seconds, Realtime, NextFrame, Until } kind = Kind::Seconds;
  float seconds = 2;
  bool done = false;
  Routine Run() {
    if (kind == Kind::Seconds) co_await WaitForSeconds(seconds);
    if (kind == Kind::Realtime) co_await WaitForSecondsRealtime(seconds);
    if (kind == Kind::NextFrame)
      for (;;) co_await NextFrame{};
    if (kind == Kind::Until) co_await WaitUntil([] { return false; });
    done = true;
  }
};

// Needs both frames: a component that has not started yet would itself make the world due at once,
// hiding the wait. On return the wait has used one frame, 1/60 s, and each call moves the whole
// world on by two.
Sleeper& Sleep(TestWorld& w, Sleeper::Kind kind, float seconds = 2) {
  auto& s = w.CreateGameObject("sleeper").AddComponent<Sleeper>();
  s.kind = kind;
  s.seconds = seconds;
  w.Frames(1);  // started
  s.StartCoroutine(s.Run());
  w.Frames(1);  // suspended in its wait
  return s;
}

}  // namespace

TEST(WorldDueTest, NothingWaitingIsNeverDue) {
  TestWorld w;
  w.CreateGameObject("still");
  w.Frames(2);
  EXPECT_TRUE(std::isinf(w.SecondsUntilNextDue()));
}

TEST(WorldDueTest, TimedWaitsAreDueWhenTheyEndOnTheirClock) {
  struct Case {
    Sleeper::Kind kind;
    float timeScale;
    double due;  // seconds after the last frame
  };
  // At half speed the one frame already run used 0.5 / 60 of game time. The remaining 1.9917 game
  // seconds take twice as long on the wall clock, about 3.983.
  const Case cases[] = {
      {Sleeper::Kind::Seconds, 1, 2 - 1.0 / 60},
      {Sleeper::Kind::Seconds, 0.5f, (2 - 0.5 / 60) / 0.5},  // game time runs at half speed
      {Sleeper::Kind::Realtime, 0.5f, 2 - 1.0 / 60},         // the wall clock does not
      {Sleeper::Kind::NextFrame, 1, 0},
      {Sleeper::Kind::Until, 1, 0},  // a condition is looked at every frame
  };
  for (const Case& c : cases) {
    TestWorld w;
    // Set before the sleeper starts, so that the frame already spent in the wait counts at this
    // scale too.
    w.time().timeScale = c.timeScale;
    Sleep(w, c.kind);
    // The tolerance is far below a frame's 0.0167 s, so being off by one frame fails.
    EXPECT_NEAR(w.SecondsUntilNextDue(), c.due, 1e-3) << static_cast<int>(c.kind) << " at " << c.timeScale;
  }
  TestWorld frozen;
  frozen.time().timeScale = 0;
  Sleep(frozen, Sleeper::Kind::Seconds);
  EXPECT_TRUE(std::isinf(frozen.SecondsUntilNextDue())) << "scaled time stands still";
}

TEST(WorldDueTest, TheNearestWaitCountsAndAFinishedOneNoLonger) {
  TestWorld w;
  Sleeper& near = Sleep(w, Sleeper::Kind::Seconds, 0.5f);
  Sleep(w, Sleeper::Kind::Seconds, 3);  // two frames later
  // The near wait has used one frame of its own and the two that the second Sleep ran: 0.5 - 0.05
  // = 0.45.
  EXPECT_NEAR(w.SecondsUntilNextDue(), 0.5 - 3.0 / 60, 1e-3);
  w.Step(0.6f);
  EXPECT_TRUE(near.done);
  // What remains is the longer wait, about 2.383 s. The tolerance is a little over one frame.
  EXPECT_NEAR(w.SecondsUntilNextDue(), 3 - 1.0 / 60 - 0.6, 2e-2);
}

TEST(WorldDueTest, APlayingTweenIsDueEveryFrameAndAPausedOneIsNot) {
  TestWorld w;
  auto& g = w.CreateGameObject("mover");
  w.Frames(1);
  auto tween = DOLocalMove(g.transform(), {1, 0, 0}, 5);
  EXPECT_EQ(w.SecondsUntilNextDue(), 0) << "about to start";
  // Two frames are nowhere near the end of a five second tween, so it is still playing.
  w.Frames(2);
  EXPECT_EQ(w.SecondsUntilNextDue(), 0);
  tween->Pause();
  EXPECT_TRUE(std::isinf(w.SecondsUntilNextDue()));
}

TEST(WorldDueTest, ANewComponentIsDueUnlessItsObjectSleeps) {
  TestWorld w;
  w.Frames(1);
  auto& hidden = w.CreateGameObject("hidden");
  hidden.SetActive(false);
  hidden.AddComponent<Sleeper>();
  // A frame passes and the component still has not started. It must not count as due, or a
  // sleeping loop would be woken again and again for nothing.
  w.Frames(1);
  EXPECT_TRUE(std::isinf(w.SecondsUntilNextDue())) << "its Start waits for the object to wake";
  w.CreateGameObject("fresh").AddComponent<Sleeper>();
  EXPECT_EQ(w.SecondsUntilNextDue(), 0) << "a fresh component starts next frame";
}
