#pragma once
// Shared by the session benchmarks: the timing loop and where the file goes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "backend/session/GameData.h"
#include "tests/support/sample_session.h"

namespace tramzo::bench {

// A folder beside the benchmark executable, so the file lands on the build's storage (a
// RAM-backed temporary folder would make the flush free).
inline std::filesystem::path benchFolder() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  auto folder = (error ? std::filesystem::current_path() : self.parent_path()) / "session-bench";
  std::filesystem::create_directories(folder);
  return folder;
}

struct Timings {
  double median = 0, p95 = 0, best = 0;
};

// Runs `step` a few times to warm up, then `rounds` times, in milliseconds.
template <class Step>
Timings timeIt(int rounds, Step&& step) {
  for (int i = 0; i < 5; ++i) step();
  std::vector<double> ms;
  ms.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.front()};
}

inline void report(const char* name, const char* what, double value, const char* unit) {
  if (what && *what) std::printf("%s %s: %.3f %s\n", name, what, value, unit);
  else std::printf("%s: %.3f %s\n", name, value, unit);
}

}  // namespace tramzo::bench
