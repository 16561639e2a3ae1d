// The player's loop on the real backend (offscreen): it keeps the frame rate while something
// moves, sleeps while nothing is due, wakes for a timer or a queued event, and never sleeps on a
// fixed time step; a press on a still screen is answered at once.

#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/tween/TweenHelpers.h"

using namespace Engine;
using Korvane::App::MainLoop;

namespace {

struct Alarm : Component {
  float seconds = 0.6f;
  bool rang = false;
  int frameRung = -1;
  void Start() override { StartCoroutine(Ring()); }
  Routine Ring() {
    co_await WaitForSecondsRealtime(seconds);
    rang = true;
    frameRung = Time::frameCount();
  }
};

class MainLoopTest : public ::testing::Test {
 protected:
  Sdl::SdlApp app;
  World world;
  void SetUp() override {
    Sdl::SdlAppConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    std::string error;
    ASSERT_TRUE(app.Init(cfg, error)) << error;
    app.Attach(world);
    world.SetRealClock(true);
    auto& square = world.CreateGameObject("square").AddComponent<SpriteRenderer>();
    square.size = {1, 1};
  }
  void TearDown() override { app.Detach(); }
};

TEST_F(MainLoopTest, SleepsWhileNothingIsDueAndWakesWhenTheTimerEnds) {
  auto& alarm = world.CreateGameObject("alarm").AddComponent<Alarm>();
  MainLoop loop(app, world);
  loop.RunUntil([&] { return !alarm.rang && loop.framesRun() < 500; });
  ASSERT_TRUE(alarm.rang);
  EXPECT_GE(loop.idleWaits(), 1);
  // At the frame rate the 0.6 s would have taken some 36 frames.
  EXPECT_LT(alarm.frameRung, 15) << "the loop ran frames while nothing was due";
}

TEST_F(MainLoopTest, KeepsTheFrameRateWhileSomethingMoves) {
  MainLoop loop(app, world);
  loop.RunOneFrame();
  auto* square = world.Find("square");
  ASSERT_NE(square, nullptr);
  bool done = false;
  DOLocalMove(square->transform(), {2, 0, 0}, 0.25f)->OnComplete([&done] { done = true; });
  loop.RunUntil([&] { return !done && loop.framesRun() < 500; });
  ASSERT_TRUE(done);
  EXPECT_EQ(loop.idleWaits(), 0) << "no sleep while the square moved";
  loop.RunOneFrame();  // the last frame that shows the square where it stopped
  loop.RunOneFrame();
  EXPECT_GE(loop.idleWaits(), 1) << "once it stopped, the loop sleeps";
}

TEST_F(MainLoopTest, AQueuedEventIsTakenWithoutSleeping) {
  MainLoop loop(app, world);
  for (int i = 0; i < 3; ++i) loop.RunOneFrame();
  long waits = loop.idleWaits();
  app.PushPointerMove({100, 200});
  loop.RunOneFrame();
  EXPECT_EQ(loop.idleWaits(), waits);
  EXPECT_NEAR(world.input().mousePosition().x, 100, 1);
}

TEST_F(MainLoopTest, APressOnAStillScreenIsAnsweredAtOnce) {
  MainLoop loop(app, world);
  for (int i = 0; i < 3; ++i) loop.RunOneFrame();
  ASSERT_FALSE(app.device().lastFrameChanged());
  app.PushPointerButton({100, 200}, true);
  loop.RunOneFrame();
  EXPECT_EQ(loop.pressesAnsweredAtOnce(), 1);
  EXPECT_TRUE(world.input().GetMouseButton(0)) << "the press was taken in that frame";
  // A key, after the screen stood still again.
  app.PushPointerButton({100, 200}, false);
  for (int i = 0; i < 3; ++i) loop.RunOneFrame();
  long before = loop.pressesAnsweredAtOnce();
  app.PushKey(Key::Escape, true);
  loop.RunOneFrame();
  EXPECT_EQ(loop.pressesAnsweredAtOnce(), before + 1);
}

TEST_F(MainLoopTest, PointerMotionAndPressesWhileSomethingMovesKeepTheFrameRate) {
  MainLoop loop(app, world);
  for (int i = 0; i < 3; ++i) loop.RunOneFrame();
  app.PushPointerMove({50, 60});
  loop.RunOneFrame();
  EXPECT_EQ(loop.pressesAnsweredAtOnce(), 0) << "motion alone is not a press";
  auto* square = world.Find("square");
  ASSERT_NE(square, nullptr);
  DOLocalMove(square->transform(), {2, 0, 0}, 1.0f);
  loop.RunOneFrame();
  loop.RunOneFrame();
  ASSERT_TRUE(app.device().lastFrameChanged());
  app.PushPointerButton({100, 200}, true);
  loop.RunOneFrame();
  EXPECT_EQ(loop.pressesAnsweredAtOnce(), 0) << "a press while the square moves waits for its frame";
  EXPECT_TRUE(world.input().GetMouseButton(0));
}

TEST_F(MainLoopTest, AFixedTimeStepNeverSleeps) {
  MainLoop loop(app, world);
  for (int i = 0; i < 5; ++i) loop.RunOneFrame(1.0f / 60);
  EXPECT_EQ(loop.idleWaits(), 0);
}

}  // namespace
