#pragma once
// A timer whose next tick falls a random time (uniform in [x, y] seconds) after the last one.

#include "engine/Math.h"

namespace Korvane::Utils {

class IntervalRandomTime {
 public:
  IntervalRandomTime(float x, float y) : time(x, y), nextTime(0) {}

  float x() const { return time.x; }
  float y() const { return time.y; }
  void RandomNextTime();
  // True, and rescheduled, once the game clock is past nextTime.
  bool IsAutoNextTime();
  // True while the game clock is past nextTime; does not reschedule.
  bool IsNextTime() const;

  Engine::Vector2 time;
  float nextTime;
};

}  // namespace Korvane::Utils
