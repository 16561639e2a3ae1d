/*
 * Runs two independent clocks, server time and login time, each kept as a stored time plus the
 * engine time at which it was stored. Set(1000) at engine time 5 reads as 1007 at engine time 12.
 */
#include "net/ServerTimeTool.h"

#include <cmath>
#include <limits>

#include "engine/World.h"

namespace NetWork {

double ServerTimeTool::Now() {
  Engine::World* w = Engine::World::Current();
  return w ? w->time().realtime : 0.0;
}

void ServerTimeTool::Set(double seconds) {
  // The negated comparison also rejects NaN. A repeated value returns early, so the clock keeps
  // advancing from its old starting moment.
  if (!(seconds > 0) || seconds == serverTimeSpanSeconds) return;
  serverTimeSpanSeconds = seconds;
  realtimeSinceStartup = Now();
}

double ServerTimeTool::ServerTimeSpanSeconds() { return serverTimeSpanSeconds + (Now() - realtimeSinceStartup); }

int32_t ServerTimeTool::ToInt32(double seconds) {
  double r = std::nearbyint(seconds);  // the default rounding mode rounds ties to even
  // NaN fails this comparison too and gives the minimum, which keeps the cast below within range.
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t ServerTimeTool::ServerTimeSpanSecondsInt32() { return ToInt32(ServerTimeSpanSeconds()); }

void ServerTimeTool::SetLogin(double seconds) {
  if (!(seconds > 0) || seconds == serverLoginTimeSpanSeconds) return;
  serverLoginTimeSpanSeconds = seconds;
  realtimeLoginSinceStartup = Now();
}

double ServerTimeTool::ServerLoginTimeSpanSeconds() {
  return serverLoginTimeSpanSeconds + (Now() - realtimeLoginSinceStartup);
}

}  // namespace NetWork
