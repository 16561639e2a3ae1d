#pragma once
// Drives a World with a fixed time step, with no window: the headless runner of tests,
// scripted runs and tools.

#include <cmath>

#include "engine/World.h"

namespace Engine {

class FixedStep {
 public:
  explicit FixedStep(World& w, float step = 1.0f / 60.0f) : world_(w), step_(step) {}
  float step() const { return step_; }
  void SetStep(float s) { step_ = s > 0 ? s : step_; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_.Tick(step_);
  }
  // Advances unscaled time by `seconds`, in whole steps (rounded to the nearest step).
  void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / step_))); }

 private:
  World& world_;
  float step_;
};

// A World with its own fixed-step driver, for tests and tools.
class TestWorld : public World {
 public:
  explicit TestWorld(float step = 1.0f / 60.0f) : runner_(*this, step) {}
  void Frames(int n) { runner_.Frames(n); }
  void Step(float seconds) { runner_.Seconds(seconds); }
  float step() const { return runner_.step(); }

 private:
  FixedStep runner_;
};

}  // namespace Engine
