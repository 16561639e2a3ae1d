/*
 * Runs coroutine routines inside a TestWorld and checks the exact frame on which they resume, stop
 * or fail. A test adds a component to an object, passes a Routine to that component's
 * StartCoroutine, advances the world with Frames or Step, then compares frame numbers, counters or
 * log entries. The component that starts a routine owns it, so destroying or deactivating that
 * owner has to end the routine as well. The first step runs inside StartCoroutine, before the
 * world advances, so a routine that counts its steps reads one more than the frames run since.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Routine.h"
#include "engine/RoutineScheduler.h"

using namespace Engine;

namespace {

// Records what its routines did, by frame.
struct Runner : Component {
  std::vector<std::string> log;
  // Stays -1 until WaitScaled gets past its wait. Frame numbers start at 0, so -1 cannot be
  // mistaken for a real frame.
  int resumedFrame = -1;
  bool flag = false;
  int steps = 0;

  // Appends the frame number to the text, so one comparison of the log checks both order and
  // timing, as in "inner end@6".
  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(Time::frameCount())); }

  Routine WaitScaled(float s) {
    co_await WaitForSeconds(s);
    resumedFrame = Time::frameCount();
  }
  Routine WaitRealtime(float s) {
    co_await WaitForSecondsRealtime(s);
    Note("realtime");
  }
  // Takes one step when started and one per frame after that, so steps is 4 after Frames(3). It
  // has no end of its own, so being stopped shows as a count that no longer grows.
  Routine Ticker() {
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  }
};

// A wait of s seconds ends s * 60 frames after it began: 0.1 gives 6, and two waits of 0.25 in a
// row give 15 + 15 = 30. A wait of zero still costs one frame. Each case is checked one frame
// early and again on the frame itself, so resuming too soon fails just as resuming too late does.
TEST(RoutineTest, WaitForSecondsAt60Fps) {
  struct Case {
    std::vector<float> waits;
    int frames;  // after the start
  };
  const Case cases[] = {
      {{0.1f}, 6}, {{0.5f}, 30}, {{1.0f}, 60}, {{0.25f, 0.25f}, 30}, {{0.0f}, 1}, {{2.0f}, 120},
  };
  for (const auto& c : cases) {
    TestWorld w;
    auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
    w.Frames(3);  // start mid-run, not at time zero
    int start = Time::frameCount();
    int resumed = -1;
    // The list is passed by value so the suspended routine keeps its own copy. The frame number
    // goes out through the closure's reference, so the closure has to live as long as the routine
    // runs.
    auto chain = [&](std::vector<float> waits) -> Routine {
      for (float s : waits) co_await WaitForSeconds(s);
      resumed = Time::frameCount();
    };
    r.StartCoroutine(chain(c.waits));
    w.Frames(c.frames - 1);
    EXPECT_EQ(resumed, -1) << "waits of " << c.waits.size() << ", first " << c.waits[0];
    w.Frames(1);
    EXPECT_EQ(resumed, start + c.frames) << "waits of " << c.waits.size() << ", first " << c.waits[0];
  }
}

// Game time grows by scale / 60 per frame, so a one second wait takes 60 / scale frames: 120 at
// 0.5 and 30 at 2. The routine starts at frame 0, so the resume frame equals the number of frames
// run.
TEST(RoutineTest, ScaledWaitFollowsTheTimeScale) {
  struct Case {
    float scale;
    int frames;  // for a 1 s wait
  };
  const Case cases[] = {{1.0f, 60}, {0.5f, 120}, {2.0f, 30}};
  for (const auto& c : cases) {
    TestWorld w;
    auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
    Time::SetTimeScale(c.scale);
    r.StartCoroutine(r.WaitScaled(1.0f));
    w.Frames(c.frames - 1);
    EXPECT_EQ(r.resumedFrame, -1) << c.scale;
    w.Frames(1);
    EXPECT_EQ(r.resumedFrame, c.frames) << c.scale;
  }
}

TEST(RoutineTest, ScaledWaitsFreezeAtScaleZeroWhileRealtimeOnesRun) {
  TestWorld w;
  auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
  w.Frames(1);
  Time::SetTimeScale(0);
  r.StartCoroutine(r.WaitScaled(1.0f));
  r.StartCoroutine(r.WaitRealtime(1.0f));
  // Five seconds are 300 frames, from frame 1 to frame 301. The realtime wait began on frame 1 and
  // ends 60 frames later, on 61, while the scaled one gains nothing.
  w.Step(5.0f);
  EXPECT_EQ(r.log, (std::vector<std::string>{"realtime@61"}));
  EXPECT_EQ(r.resumedFrame, -1);
  Time::SetTimeScale(1);
  w.Step(1.0f);
  // The frozen 300 frames count for nothing, so the full second is still to run once the scale is
  // back at 1: 301 + 60 = 361.
  EXPECT_EQ(r.resumedFrame, 301 + 60);
}

// Counts into the caller's int rather than into a component, so that int has to outlive the
// routine.
Routine CountFrames(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame{};
  }
}

// How the owner goes away while its routine waits.
enum class Gone {
  DestroyObject,
  DestroyComponent,
  DestroyImmediateObject,
  DestroyImmediateComponent,
  Deactivate,
  DeactivateParent
};

TEST(RoutineTest, NeverResumesOnceItsOwnerIsGone) {
  const Gone cases[] = {
      Gone::DestroyObject, Gone::DestroyComponent, Gone::DestroyImmediateObject, Gone::DestroyImmediateComponent,
      Gone::Deactivate,    Gone::DeactivateParent};
  for (Gone how : cases) {
    TestWorld w;
    auto& parent = w.CreateGameObject("parent");
    auto& go = w.CreateGameObject("runner", &parent.transform());
    auto& r = go.AddComponent<Runner>();
    r.StartCoroutine(r.Ticker());
    // Points into the component itself, so the waiter's condition is valid to evaluate only while
    // the component exists.
    bool* flag = &r.flag;
    int afterWait = 0;
    auto waiter = [](bool* f, int* after) -> Routine {
      co_await WaitUntil([f] { return *f; });  // reads the owner: must not run once it is gone
      ++*after;
    };
    r.StartCoroutine(waiter(flag, &afterWait));
    w.Frames(3);
    // One step at the start plus one on each of the three frames.
    ASSERT_EQ(r.steps, 4);
    int stepsBefore = r.steps;
    // Tells whether the component still exists without touching it; r must not be used after the
    // destroying cases.
    Ref<Runner> alive(r);
    switch (how) {
      case Gone::DestroyObject:
        w.Destroy(go);
        break;
      case Gone::DestroyComponent:
        w.Destroy(r);
        break;
      case Gone::DestroyImmediateObject:
        w.DestroyImmediate(go);
        break;
      case Gone::DestroyImmediateComponent:
        w.DestroyImmediate(r);
        break;
      case Gone::Deactivate:
        go.SetActive(false);
        break;
      case Gone::DeactivateParent:
        parent.SetActive(false);
        break;
    }
    // A deactivated owner is still alive, so its counter can be read directly. The destroyed ones
    // can be judged only through the Ref and the test's own afterWait.
    if (how == Gone::Deactivate || how == Gone::DeactivateParent) {
      w.Frames(3);
      EXPECT_EQ(r.steps, stepsBefore) << static_cast<int>(how);
      // Coming back does not bring the old routines back.
      r.flag = true;
      // With the flag now true, a waiter that had merely been paused would pass its condition and
      // raise afterWait. Activating both objects covers both cases, since just one of them was
      // switched off.
      go.SetActive(true);
      parent.SetActive(true);
      w.Frames(3);
      EXPECT_EQ(r.steps, stepsBefore) << static_cast<int>(how);
      EXPECT_EQ(afterWait, 0) << static_cast<int>(how);
    } else {
      w.Frames(3);
      EXPECT_FALSE(alive) << static_cast<int>(how);
      EXPECT_EQ(afterWait, 0) << static_cast<int>(how);
    }
    EXPECT_EQ(w.routines().activeCount(), 0u) << static_cast<int>(how);
  }
}

TEST(RoutineTest, RoutineThatDestroysItsOwnObjectStopsAtItsNextWait) {
  for (bool immediate : {false, true}) {
    TestWorld w;
    auto& go = w.CreateGameObject("self");
    auto& r = go.AddComponent<Runner>();
    int after = 0;
    // Everything used after the destruction comes from the routine's own parameters. The counter
    // belongs to the test, because self may already be gone when the step carries on.
    auto selfDestroy = [](Runner* self, bool now, int* count) -> Routine {
      co_await NextFrame{};
      if (now) {
        DestroyImmediate(self->gameObject());
      } else {
        Destroy(self->gameObject());
      }
      ++*count;  // the rest of this step still runs
      co_await NextFrame{};
      ++*count;
    };
    r.StartCoroutine(selfDestroy(&r, immediate, &after));
    w.Frames(5);
    // One increment comes from the step that destroyed the owner; a second would mean that the
    // routine was resumed after its next wait.
    EXPECT_EQ(after, 1) << immediate;
    EXPECT_EQ(w.objectCount(), 0u);
  }
}

TEST(RoutineTest, DisabledComponentKeepsItsRoutines) {
  TestWorld w;
  auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
  r.StartCoroutine(r.Ticker());
  // Disabling the component is not the same as deactivating its object: the ticker goes on, giving
  // 1 + 3 = 4 steps.
  r.enabled = false;
  w.Frames(3);
  EXPECT_EQ(r.steps, 4);
}

TEST(RoutineTest, StartOnAnInactiveObjectIsRefusedWithAWarning) {
  TestWorld w;
  auto& go = w.CreateGameObject("sleeper");
  auto& r = go.AddComponent<Runner>();
  go.SetActive(false);
  LogCapture log;
  // Calling Ticker only creates the routine, and none of its body runs until the start is
  // accepted. That is why steps can still be 0 after the refusal, and the returned handle tests
  // false.
  Coroutine c = r.StartCoroutine(r.Ticker());
  EXPECT_FALSE(c);
  EXPECT_EQ(r.steps, 0);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "'sleeper' is inactive")) << log.Joined();
}

TEST(RoutineTest, StopAllCoroutinesFromInsideARoutine) {
  TestWorld w;
  auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
  auto& other = w.CreateGameObject("other").AddComponent<Runner>();
  r.StartCoroutine(r.Ticker());
  other.StartCoroutine(other.Ticker());
  int restarted = 0;
  // Started after the ticker, so on frame 1 the ticker takes its second step before this routine
  // stops everything on the component, itself included.
  auto stopper = [](Runner* self, int* fresh) -> Routine {
    co_await NextFrame{};
    self->StopAllCoroutines();
    self->Note("stopped");                     // the current step still finishes
    self->StartCoroutine(CountFrames(fresh));  // started after the stop: a new routine, and it runs
    co_await NextFrame{};
    self->Note("after the stop");
  };
  r.StartCoroutine(stopper(&r, &restarted));
  w.Frames(4);
  EXPECT_EQ(r.log, (std::vector<std::string>{"stopped@1"}));
  EXPECT_EQ(r.steps, 2);      // at its start and on frame 1, ahead of the stopper
  EXPECT_EQ(other.steps, 5);  // another component's routines are untouched
  // Started in the middle of frame 1, the fresh routine is not resumed again in that same frame,
  // or the count would be 5.
  EXPECT_EQ(restarted, 4);    // on frame 1 when started, then frames 2 to 4
}

TEST(RoutineTest, StopCoroutineStopsJustThatOne) {
  TestWorld w;
  auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
  Coroutine ticker = r.StartCoroutine(r.Ticker());
  r.StartCoroutine(r.WaitScaled(0.1f));
  w.Frames(2);
  r.StopCoroutine(ticker);
  w.Frames(10);
  // The ticker stepped at its start and on frames 1 and 2, then was stopped. The timed wait on the
  // same component is unaffected and ends on frame 6.
  EXPECT_EQ(r.steps, 3);
  EXPECT_EQ(r.resumedFrame, 6);
  r.StopCoroutine(ticker);  // twice, and a none handle, are harmless
  r.StopCoroutine(Coroutine{});
}

TEST(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheCallerGoesOn) {
  TestWorld w;
  auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
  auto inner = [](Runner* self) -> Routine {
    self->Note("inner start");
    co_await WaitForSeconds(0.1f);
    self->Note("inner end");
  };
  // The inner closure is captured by copy, and a running routine reads that copy through its own
  // closure. The outermost closures therefore stay in scope for the whole test.
  auto middle = [inner](Runner* self) -> Routine {
    self->Note("middle start");
    co_await inner(self);
    co_await NextFrame{};
    self->Note("middle end");
  };
  auto outer = [middle](Runner* self) -> Routine {
    co_await middle(self);
    self->Note("outer after middle");
    auto quick = []() -> Routine { co_return; };
    co_await quick();  // a child that never waits goes straight on
    self->Note("outer end");
  };
  r.StartCoroutine(outer(&r));
  w.Frames(10);
  // Going back to a caller costs no frame: inner ends on 6 and middle goes on in that frame, and
  // only middle's NextFrame moves the log to 7. Outer then finishes on 7 too, as the quick child
  // adds no wait.
  EXPECT_EQ(r.log, (std::vector<std::string>{"middle start@0", "inner start@0", "inner end@6", "middle end@7",
                                             "outer after middle@7", "outer end@7"}));
  EXPECT_EQ(w.routines().activeCount(), 0u);
}

TEST(RoutineTest, OwnerDestroyedWhileANestedRoutineWaits) {
  TestWorld w;
  auto& go = w.CreateGameObject("runner");
  auto& r = go.AddComponent<Runner>();
  int reached = 0;
  auto child = [](int* n) -> Routine {
    co_await WaitForSeconds(0.5f);
    ++*n;
  };
  auto parent = [child](int* n) -> Routine {
    co_await child(n);
    ++*n;
  };
  r.StartCoroutine(parent(&reached));
  // The child's wait needs 30 frames, so the owner goes away well inside it. The 60 frames that
  // follow run past the point where child and parent would each have raised the counter.
  w.Frames(5);
  w.Destroy(go);
  w.Frames(60);
  EXPECT_EQ(reached, 0);
}

TEST(RoutineTest, StoppedInsideANestedRoutineTheCallerDoesNotGoOn) {
  enum class How { StopAll, DestroyImmediate, Deactivate };
  for (How how : {How::StopAll, How::DestroyImmediate, How::Deactivate}) {
    TestWorld w;
    auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
    // Kept outside the Runner because the child writes to it after DestroyImmediate has removed
    // the component and its own log.
    std::vector<std::string> log;
    auto child = [](Runner* self, How h, std::vector<std::string>* out) -> Routine {
      co_await NextFrame{};
      switch (h) {
        case How::StopAll:
          self->StopAllCoroutines();
          break;
        case How::DestroyImmediate:
          DestroyImmediate(self->gameObject());
          break;
        case How::Deactivate:
          self->gameObject().SetActive(false);
          break;
      }
      out->push_back("child end");  // the child's own step finishes
    };
    auto parent = [child](Runner* self, How h, std::vector<std::string>* out) -> Routine {
      co_await child(self, h, out);
      out->push_back("parent after child");
    };
    r.StartCoroutine(parent(&r, how, &log));
    w.Frames(3);
    // The stop comes from within the child, while the parent is suspended on it. The child
    // finishing its step must not count as a normal return that resumes the parent.
    EXPECT_EQ(log, (std::vector<std::string>{"child end"})) << static_cast<int>(how);
    EXPECT_EQ(w.routines().activeCount(), 0u) << static_cast<int>(how);
  }
}

TEST(RoutineTest, WaitUntilAndWaitWhile) {
  TestWorld w;
  struct Flagger : Component {
    bool on = false;
    int setOnFrame = -1;
    void Update() override {
      if (Time::frameCount() == setOnFrame) on = true;
    }
  };
  auto& go = w.CreateGameObject("flags");
  auto& f = go.AddComponent<Flagger>();
  // Routines start at frame 0, so both flag conditions are false at first and have to be looked at
  // again on later frames.
  f.setOnFrame = 4;
  auto& r = go.AddComponent<Runner>();
  auto until = [](Runner* self, Flagger* fl) -> Routine {
    co_await WaitUntil([fl] { return fl->on; });
    self->Note("until");
  };
  auto whileOff = [](Runner* self, Flagger* fl) -> Routine {
    co_await WaitWhile([fl] { return !fl->on; });
    self->Note("while");
  };
  // A condition that already lets the routine through does not suspend it, so the note is made
  // inside StartCoroutine, at frame 0. It comes first in the log although this routine is started
  // last.
  auto already = [](Runner* self) -> Routine {
    co_await WaitUntil([] { return true; });  // no wait at all
    co_await WaitWhile([] { return false; });
    self->Note("already");
  };
  r.StartCoroutine(until(&r, &f));
  r.StartCoroutine(whileOff(&r, &f));
  r.StartCoroutine(already(&r));
  w.Frames(6);
  // Set in Update on frame 4; routines run after Update in the same frame.
  EXPECT_EQ(r.log, (std::vector<std::string>{"already@0", "until@4", "while@4"}));
}

TEST(RoutineTest, ExceptionStopsTheRoutineWithAnErrorLineAndNothingElse) {
  TestWorld w;
  auto& r = w.CreateGameObject("runner").AddComponent<Runner>();
  r.StartCoroutine(r.Ticker());
  int afterThrow = 0;
  auto thrower = [](int* after) -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("cube flew off");
    ++*after;  // never reached
    co_await NextFrame{};
  };
  // The unreachable co_return is what makes this lambda a coroutine. Without it the exception
  // would be thrown by the call itself, before StartCoroutine is entered.
  auto throwsAtOnce = []() -> Routine {
    throw std::logic_error("bad start");
    co_return;
  };
  auto child = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("child failed");
  };
  auto parent = [child](int* after) -> Routine {
    co_await child();
    ++*after;  // the caller of a failed routine does not go on
    co_await NextFrame{};
    ++*after;
  };
  LogCapture log;
  r.StartCoroutine(thrower(&afterThrow));
  // The first step runs inside StartCoroutine, so this exception has to be caught there and logged
  // instead of reaching the caller.
  EXPECT_NO_THROW(r.StartCoroutine(throwsAtOnce()));
  r.StartCoroutine(parent(&afterThrow));
  w.Frames(5);
  EXPECT_EQ(afterThrow, 0);
  // One line per exception: the failed child is reported once, and the parent that ends with it
  // adds no line of its own.
  EXPECT_EQ(log.lines().size(), 3u) << log.Joined();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "cube flew off")) << log.Joined();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "bad start")) << log.Joined();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "child failed")) << log.Joined();
  EXPECT_EQ(r.steps, 6);  // the owner's other routine runs on
  // Only the ticker is left; the failed routines and the waiting parent are no longer counted.
  EXPECT_EQ(w.routines().activeCount(), 1u);
}

}  // namespace
