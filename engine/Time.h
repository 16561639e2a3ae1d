#pragma once
// Game time of the current World. `time` follows the time scale; the unscaled clock does not.
// realtimeSinceStartup is the wall clock when the world runs on real time, and the unscaled
// clock when it runs on fixed steps (tests, scripted runs), so those stay deterministic.

namespace Engine {

struct TimeState {
  double time = 0;
  double unscaledTime = 0;
  double realtime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;  // a stalled frame never jumps game time further
  int frameCount = 0;
};

class Time {
 public:
  static float time();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int frameCount();
  // Double-precision clocks for code that compares far-apart times.
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
};

}  // namespace Engine
