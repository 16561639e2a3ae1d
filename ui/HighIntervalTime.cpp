/*
 * Moves the due time on by exactly one interval for each tick reported, however late the query.
 */
#include "ui/HighIntervalTime.h"

#include "engine/Time.h"

namespace Korvane::Utils {

bool HighIntervalTime::IsNextTime() {
  float now = Engine::Time::time();
  float d = now - nextTime;
  if (d >= 0) {
    // now - d is the old nextTime: due at 10, asked at 10.3, interval 1 gives 11.
    nextTime = now + interval - d;
    return true;
  }
  return false;
}

}  // namespace Korvane::Utils
