/*
 * Reads the clocks of the current World on each call. With no World, reads come from a default
 * state, so clocks are 0 and the time scale is 1, and SetTimeScale does nothing.
 */
#include "engine/Time.h"

#include "engine/World.h"

namespace Engine {

namespace {
const TimeState& State() {
  static const TimeState none;
  World* w = World::Current();
  return w ? w->time() : none;
}
}  // namespace

// A float loses small steps as the clock grows; timeAsDouble keeps them.
float Time::time() { return static_cast<float>(State().time); }
float Time::deltaTime() { return State().deltaTime; }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realtime); }
float Time::timeScale() { return State().timeScale; }
void Time::SetTimeScale(float scale) {
  if (World* w = World::Current()) w->time().timeScale = scale < 0 ? 0 : scale;
}
int Time::frameCount() { return State().frameCount; }
double Time::timeAsDouble() { return State().time; }
double Time::unscaledTimeAsDouble() { return State().unscaledTime; }

}  // namespace Engine
