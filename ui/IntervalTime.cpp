/*
 * Schedules each tick from the query that noticed the last one.
 */
#include "ui/IntervalTime.h"

#include "engine/Time.h"

namespace Korvane::Utils {

IntervalTime::IntervalTime(float i) : interval(i), nextTime(Engine::Time::time() + i) {}
// Only the first wait uses startInterval; later ones use i.
IntervalTime::IntervalTime(float startInterval, float i)
    : interval(i), nextTime(Engine::Time::time() + startInterval) {}

bool IntervalTime::IsNextTime() {
  float now = Engine::Time::time();
  if (now > nextTime) {
    // Due at 10, asked at 10.3, interval 1 gives 11.3.
    nextTime = now + interval;
    return true;
  }
  return false;
}

}  // namespace Korvane::Utils
