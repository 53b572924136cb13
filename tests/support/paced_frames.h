#pragma once
// Frames of a harness at a phone's pace against real servers, which count real time: each
// frame the network runs until the frame is due, then the clocks move one frame.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/testing/harness.h"
#include "platform/net/io_pump.h"
#include "tests/support/test_servers.h"

namespace test_support {

class PacedFrames {
 public:
  explicit PacedFrames(engine::testing::Harness& harness) : h_(harness) {}

  void Frame() {
    using namespace std::chrono_literals;
    const auto due = last_frame_ + std::chrono::microseconds(engine::testing::Harness::kFrame);
    const auto now = std::chrono::steady_clock::now();
    if (due > now)
      platform::net::IoPump::shared().run_for(std::chrono::duration_cast<std::chrono::milliseconds>(due - now));
    // The pump returns early when it has nothing to do: the frame still waits for its time.
    std::this_thread::sleep_until(due);
    platform::net::IoPump::shared().run_for(0ms);
    last_frame_ = std::chrono::steady_clock::now();
    h_.wall_clock().advance(engine::testing::Harness::kFrame);
    h_.step_frames(1);
  }
  // Frames until `done`; false when `limit` of real time passed first.
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

 private:
  engine::testing::Harness& h_;
  std::chrono::steady_clock::time_point last_frame_ = std::chrono::steady_clock::now();
};

// Servers shared by the tests of one GoogleTest suite: a suite's SetUpTestSuite starts them,
// its TearDownTestSuite stops them.
template <class Suite>
class SuiteServers {
 public:
  static TestServers& servers() { return *servers_; }
  static void StartServers(ServerOptions options = {}) { servers_ = new TestServers(std::move(options)); }
  static void StopServers() {
    delete servers_;
    servers_ = nullptr;
  }

 private:
  static inline TestServers* servers_ = nullptr;
};

}  // namespace test_support
