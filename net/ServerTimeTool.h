#pragma once
// The server clock: a server time in seconds since 1970 (UTC) taken at one moment, advanced by
// the engine's real time since then. Set once at start-up from the device clock.

#include <cstdint>

namespace NetWork {

class ServerTimeTool {
 public:
  // Ignored unless positive and different from the stored value.
  static void Set(double seconds);
  static double ServerTimeSpanSeconds();
  // Rounded to the nearest whole second, ties to even.
  static int32_t ServerTimeSpanSecondsInt32();
  static int32_t ToInt32(double seconds);

  static void SetLogin(double seconds);
  static double ServerLoginTimeSpanSeconds();

  static inline double serverTimeSpanSeconds = 0;
  static inline double realtimeSinceStartup = 0;
  static inline double serverLoginTimeSpanSeconds = 0;
  static inline double realtimeLoginSinceStartup = 0;

  // The engine's real time since start-up (0 when no world runs).
  static double Now();
};

}  // namespace NetWork
