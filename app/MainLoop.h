#pragma once
// The player's frame loop: take the window's events, keep to the target frame rate, advance the
// world one frame. korvane-cubes runs it until the window closes; the benchmarks drive it too.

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

  // One frame at the target frame rate, the world advanced by the time since the last one (or
  // by `fixedDt`). False once the window was closed or the game asked to quit.
  bool RunOneFrame(std::optional<float> fixedDt = std::nullopt);
  // Frames until the window closes, the game quits or `keepGoing` (asked before each frame) says no.
  void RunUntil(const std::function<bool()>& keepGoing, std::optional<float> fixedDt = std::nullopt);
  // One frame of `dt` seconds at once, without waiting for the frame's time to come.
  bool StepFixed(float dt);

  long framesRun() const { return frames_; }

 private:
  Engine::Sdl::SdlApp& app_;
  Engine::World& world_;
  long frames_ = 0;
};

}  // namespace Korvane::App
