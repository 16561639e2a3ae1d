#pragma once
// The player's frame loop: take the window's events, keep to the target frame rate, advance the
// world one frame. korvane-cubes runs it until the window closes; the benchmarks drive it too.
//
// While anything moves the loop runs at the target frame rate. When the last frame showed
// nothing new and the world has nothing due (no tween playing, no routine about to resume), it
// sleeps until the next input, the next timed wait's end, or a heartbeat a few times a second
// for behaviours that act in Update on their own; an unchanged frame is never presented again.
// A run on a fixed time step never sleeps like that (its time would stop matching the clock).
//
// A press (a key, a pointer button, a finger, a pad button) that comes while the screen stands
// still is answered at once, without waiting for the rest of the frame's time: nothing is
// moving, so no steady rate is broken, and the player sees the answer up to a frame sooner.
// Pointer motion alone keeps to the frame rate (it comes far more often than frames).

#include <functional>
#include <optional>

namespace Engine {
class World;
namespace Sdl {
class SdlApp;
}
}  // namespace Engine

namespace Korvane::App {

class MainLoop {
 public:
  MainLoop(Engine::Sdl::SdlApp& app, Engine::World& world) : app_(app), world_(world) {}

  // The longest the loop sleeps with nothing due.
  double heartbeat = 0.25;
  // Run once, after the first frame was shown: what can wait until the player sees the game.
  std::function<void()> afterFirstFrame;

  // One frame at the target frame rate, the world advanced by the time since the last one (or
  // by `fixedDt`); first a sleep while nothing is due. False once the window was closed or the
  // game asked to quit.
  bool RunOneFrame(std::optional<float> fixedDt = std::nullopt);
  // Frames until the window closes, the game quits or `keepGoing` (asked before each frame) says no.
  void RunUntil(const std::function<bool()>& keepGoing, std::optional<float> fixedDt = std::nullopt);
  // One frame of `dt` seconds at once, without waiting for the frame's time to come.
  bool StepFixed(float dt);

  long framesRun() const { return frames_; }
  // Wall time the last frame took from taking the window's events to presenting, its sleeps
  // left out: what a player waits for beyond the frame rate.
  double lastFrameWorkSeconds() const { return lastWork_; }
  // Frames after which the loop slept, waiting for something to happen.
  long idleWaits() const { return waits_; }
  // Frames that answered a press at once, without waiting for the frame's time.
  long pressesAnsweredAtOnce() const { return atOnce_; }

 private:
  void WaitWhileIdle(int fps);
  void AfterFrame();
  Engine::Sdl::SdlApp& app_;
  Engine::World& world_;
  long frames_ = 0;
  long waits_ = 0;
  long atOnce_ = 0;
  double lastWork_ = 0;
};

}  // namespace Korvane::App
