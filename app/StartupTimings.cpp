/*
 * Prints one line per mark: wall time since construction, then wall and processor time since the
 * previous mark. Construction and marks belong on one thread, since the processor clock read is
 * the calling thread's own.
 */
#include "app/StartupTimings.h"

#include <ctime>
#include <iomanip>

namespace client {

StartupTimings::StartupTimings(std::ostream* out) : out_(out) {
  start_wall_ = last_wall_ = std::chrono::steady_clock::now();
  start_cpu_ = last_cpu_ = thread_cpu_us();
}

std::int64_t StartupTimings::thread_cpu_us() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // In microseconds: 2 s and 500,000,000 ns give 2,000,000 + 500,000 = 2,500,000.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

void StartupTimings::mark(std::string_view label) {
  if (!out_) return;
  const auto wall = std::chrono::steady_clock::now();
  const std::int64_t cpu = thread_cpu_us();
  const auto ms = [](auto from, auto to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  *out_ << std::fixed << std::setprecision(1) << "timing: " << std::setw(7) << ms(start_wall_, wall) << " ms (+"
        << ms(last_wall_, wall) << " wall, +" << static_cast<double>(cpu - last_cpu_) / 1000 << " cpu) " << label
        << "\n";
  // These readings precede the printing, so the cost of writing this line counts towards the next
  // step.
  last_wall_ = wall;
  last_cpu_ = cpu;
}

}  // namespace client
