/*
 * Reads the standard steady and system clocks as whole microseconds, and hands out one shared
 * instance of each, built on the first call to its accessor.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace engine {

Microseconds SteadyClock::now() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

Microseconds SystemClock::now() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

Clock& steady_clock() {
  static SteadyClock clock;
  return clock;
}

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

}  // namespace engine
