/*
 * Compares the game clock with a randomly drawn due time. nextTime starts at 0, so the first query
 * after the clock leaves zero is true without any wait.
 */
#include "ui/IntervalRandomTime.h"

#include "engine/Random.h"
#include "engine/Time.h"

namespace Korvane::Utils {

void IntervalRandomTime::RandomNextTime() { nextTime = Engine::Time::time() + Engine::Random::Range(time.x, time.y); }

bool IntervalRandomTime::IsAutoNextTime() {
  if (nextTime < Engine::Time::time()) {
    RandomNextTime();
    return true;
  }
  return false;
}

bool IntervalRandomTime::IsNextTime() const { return nextTime < Engine::Time::time(); }

}  // namespace Korvane::Utils
