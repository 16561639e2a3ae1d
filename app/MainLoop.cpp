/*
 * Runs each frame in a set order: an optional idle sleep, the window's events, pacing, the world's
 * tick, then the bookkeeping. RunUntil repeats RunOneFrame, while StepFixed leaves out both sleep
 * and pacing. Both kinds of frame count in frames_, so whichever completes first triggers the
 * one-time callback.
 */
#include "app/MainLoop.h"

#include <algorithm>
#include <chrono>

#include "engine/Application.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlRenderDevice.h"

namespace Korvane::App {

namespace {
using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

void MainLoop::WaitWhileIdle(int fps) {
  // Something moved last frame: keep the frame rate.
  if (frames_ == 0 || app_.device().lastFrameChanged()) return;
  double frame = 1.0 / fps;
  double due = world_.SecondsUntilNextDue();
  if (due <= frame) return;
  // Time already spent since the last frame counts towards the wait: with 3 s until the next due
  // moment, a 0.25 s heartbeat and 0.01 s gone, it is 0.24 s.
  double wait = std::min(due, heartbeat) - app_.SecondsSinceLastFrame();
  if (wait <= frame) return;
  if (app_.WaitForEvents(wait)) ++waits_;
}

bool MainLoop::RunOneFrame(std::optional<float> fixedDt) {
  int fps = Engine::Application::targetFrameRate();
  if (fps <= 0) fps = 60;
  // A press on a still screen: no frame rate to keep, answer it now.
  bool atOnce = !fixedDt && frames_ > 0 && !app_.device().lastFrameChanged() && app_.HasPendingPress();
  if (atOnce) ++atOnce_;
  else if (!fixedDt) WaitWhileIdle(fps);
  auto t0 = Clock::now();
  if (!app_.PumpEvents() || Engine::Application::quitRequested()) return false;
  auto pumped = Clock::now();
  float dt = app_.PaceFrame(atOnce ? 0 : fps);
  auto t1 = Clock::now();
  world_.Tick(fixedDt.value_or(dt));
  // Two spans are added so that the pacing between them stays out.
  lastWork_ = Seconds(pumped - t0) + Seconds(Clock::now() - t1);
  ++frames_;
  AfterFrame();
  return true;
}

void MainLoop::AfterFrame() {
  if (frames_ != 1 || !afterFirstFrame) return;
  // Moved out and cleared first, so the callback may set the member anew while it runs.
  auto once = std::move(afterFirstFrame);
  afterFirstFrame = nullptr;
  once();
}

void MainLoop::RunUntil(const std::function<bool()>& keepGoing, std::optional<float> fixedDt) {
  while ((!keepGoing || keepGoing()) && RunOneFrame(fixedDt)) {
  }
}

bool MainLoop::StepFixed(float dt) {
  auto t0 = Clock::now();
  if (!app_.PumpEvents() || Engine::Application::quitRequested()) return false;
  world_.Tick(dt);
  lastWork_ = Seconds(Clock::now() - t0);
  ++frames_;
  AfterFrame();
  return true;
}

}  // namespace Korvane::App
