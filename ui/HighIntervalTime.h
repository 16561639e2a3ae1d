#pragma once
// An interval timer that does not drift: each tick is scheduled one interval after the
// previous one, so after a long pause it answers true once per query until it has caught up.

namespace Korvane::Utils {

class HighIntervalTime {
 public:
  explicit HighIntervalTime(float interval) : interval(interval), nextTime(0) {}
  bool IsNextTime();

  float interval;
  float nextTime;
};

}  // namespace Korvane::Utils
