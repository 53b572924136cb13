#pragma once
// The client's own timing log (--timings): wall and processor time of each start-up step and of
// every frame, so a slow start can be taken apart without a profiler. The processor time is this
// thread's alone, which a loaded machine does not inflate.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace client {

class StartupTimings {
 public:
  // Silent without an output stream.
  explicit StartupTimings(std::ostream* out);

  // One line: the time since the previous mark and since the start, then the label.
  void mark(std::string_view label);

 private:
  static std::int64_t thread_cpu_us();

  std::ostream* out_;
  std::chrono::steady_clock::time_point start_wall_, last_wall_;
  std::int64_t start_cpu_ = 0, last_cpu_ = 0;
};

}  // namespace client
