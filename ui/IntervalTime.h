#pragma once
// Tells whether the next tick of a fixed interval is due, on the game clock. Late queries
// shift the schedule (the next tick is `interval` after the query that saw it).

namespace Korvane::Utils {

class IntervalTime {
 public:
  explicit IntervalTime(float interval);
  IntervalTime(float startInterval, float interval);

  // True (and the next tick scheduled) once the game clock is strictly past nextTime.
  bool IsNextTime();
  // The next query answers true.
  void ForceNextTime() { nextTime = 0; }

  float interval;
  float nextTime;
};

}  // namespace Korvane::Utils
