#include "app/MainLoop.h"

#include "engine/Application.h"
#include "engine/World.h"
#include "engine/sdl/SdlApp.h"

namespace Korvane::App {

bool MainLoop::RunOneFrame(std::optional<float> fixedDt) {
  if (!app_.PumpEvents() || Engine::Application::quitRequested()) return false;
  int fps = Engine::Application::targetFrameRate();
  float dt = app_.PaceFrame(fps > 0 ? fps : 60);
  world_.Tick(fixedDt.value_or(dt));
  ++frames_;
  return true;
}

void MainLoop::RunUntil(const std::function<bool()>& keepGoing, std::optional<float> fixedDt) {
  while ((!keepGoing || keepGoing()) && RunOneFrame(fixedDt)) {
  }
}

bool MainLoop::StepFixed(float dt) {
  if (!app_.PumpEvents() || Engine::Application::quitRequested()) return false;
  world_.Tick(dt);
  ++frames_;
  return true;
}

}  // namespace Korvane::App
