#pragma once
// Time sources. The frame clock drives frames (delta time, tweens, delays, routines); the wall
// clock gives the date and time (UTC). Both read whole microseconds through one interface so
// tests can drive them by hand.

#include <cstdint>

namespace engine {

using Microseconds = std::int64_t;

inline constexpr Microseconds kMicrosecondsPerSecond = 1'000'000;
constexpr double to_seconds(Microseconds us) { return static_cast<double>(us) / 1e6; }
constexpr Microseconds from_seconds(double seconds) {
  return static_cast<Microseconds>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
}

class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds since the clock's epoch: any fixed instant for a frame clock, the Unix epoch
  // (UTC) for a wall clock.
  virtual Microseconds now() const = 0;
};

// Monotonic time of this process; a frame clock.
class SteadyClock final : public Clock {
 public:
  Microseconds now() const override;
};

// The system's UTC time since the Unix epoch; a wall clock.
class SystemClock final : public Clock {
 public:
  Microseconds now() const override;
};

// A clock that only moves when told to.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(Microseconds start = 0) : now_(start) {}
  Microseconds now() const override { return now_; }
  void set(Microseconds now) { now_ = now; }
  void advance(Microseconds by) { now_ += by; }
  void advance_seconds(double seconds) { now_ += from_seconds(seconds); }

 private:
  Microseconds now_;
};

// The shared process clocks used when an engine is given none.
Clock& steady_clock();
Clock& system_clock();

}  // namespace engine
