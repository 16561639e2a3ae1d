/*
 * Checks in which frame a coroutine that waits for a tween goes on. The routine notes the frame
 * number and the value right after its co_await, and -1 means it is still waiting. Routines run
 * before the tween pass, so a tween's end reaches its waiter one frame later.
 */
#include <gtest/gtest.h>

#include "engine/FixedStep.h"
#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/WaitForTween.h"

using namespace Engine;

namespace {
struct Waiter : Component {
  float* value = nullptr;
  int resumedFrame = -1;
  float valueWhenResumed = -1;
  // Takes the pointer by value, so the suspended routine holds its own.
  Routine Wait(TweenPtr t) {
    co_await WaitForTween(std::move(t));
    resumedFrame = Time::frameCount();
    valueWhenResumed = *value;
  }
};

class WaitForTweenTest : public ::testing::Test {
 protected:
  TestWorld w;
  float value = 0;
  Waiter& waiter = w.CreateGameObject("waiter").AddComponent<Waiter>();
  void SetUp() override { waiter.value = &value; }
  TweenPtr To(float end, float duration) {
    return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
  }
};
}  // namespace

TEST_F(WaitForTweenTest, ResumesInTheFrameAfterTheTweenCompletes) {
  waiter.StartCoroutine(waiter.Wait(To(10, 1)));
  w.Frames(60);  // completes in this frame's tween pass, after routines ran
  EXPECT_EQ(waiter.resumedFrame, -1);
  w.Frames(1);
  EXPECT_EQ(waiter.resumedFrame, 61);
  EXPECT_EQ(waiter.valueWhenResumed, 10.0f);
}

TEST_F(WaitForTweenTest, ResumesAfterTheTweenIsKilled) {
  auto t = To(10, 1)->SetLoops(-1, LoopType::Yoyo);
  waiter.StartCoroutine(waiter.Wait(t));
  w.Step(3.0f);
  EXPECT_EQ(waiter.resumedFrame, -1);  // an endless tween never completes
  t->Kill();
  w.Frames(1);
  // 3 s are 180 frames, and the kill is noticed in the next.
  EXPECT_EQ(waiter.resumedFrame, 181);
}

TEST_F(WaitForTweenTest, ResumesWhenTheSequenceHoldingTheTweenIsKilled) {
  auto t = To(10, 1);
  // The 5 s interval keeps the tween from starting, so the value stays 0 when the sequence is
  // killed at frame 10.
  auto s = Tweens::Sequence()->AppendInterval(5)->Append(t);
  waiter.StartCoroutine(waiter.Wait(t));
  w.Frames(10);
  s->Kill();
  w.Frames(1);
  EXPECT_EQ(waiter.resumedFrame, 11);
  EXPECT_EQ(value, 0.0f);
}

TEST_F(WaitForTweenTest, AnEndedTweenOrNoneDoesNotSuspend) {
  auto t = To(10, 0.1f);
  w.Step(0.5f);
  ASSERT_FALSE(t->IsActive());
  waiter.StartCoroutine(waiter.Wait(t));
  // StartCoroutine runs the routine at once; with nothing to wait for, it finishes within frame
  // 30.
  EXPECT_EQ(waiter.resumedFrame, 30);
  auto& other = w.CreateGameObject("other").AddComponent<Waiter>();
  other.value = &value;
  other.StartCoroutine(other.Wait(nullptr));
  EXPECT_EQ(other.resumedFrame, 30);
}
