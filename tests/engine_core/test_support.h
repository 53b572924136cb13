#pragma once
// Shared pieces of the engine-core tests: a component that writes down every lifecycle callback
// it receives, and a harness whose record outlives it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/testing/harness.h"

namespace engine_test {

using Events = std::vector<std::string>;

// An empty folder of this test's own (tests run in parallel processes).
inline std::filesystem::path fresh_test_dir() {
  const char* base = std::getenv("TRAMZO_TEST_TMP");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(getpid());
  const std::filesystem::path dir =
      std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / "engine_core" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A harness whose record outlives it: components write into `events` while its engine shuts down.
class RecordingTest : public ::testing::Test {
 protected:
  Events events;
  engine::testing::Harness h;
};

// Records "name:callback" for every lifecycle callback into a shared list.
class Recorder : public engine::Component {
 public:
  Recorder() = default;
  Recorder(std::string name, Events* events) : name_(std::move(name)), events_(events) {}

  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override {
    note("update");
    if (on_update) on_update();
  }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }

  std::function<void()> on_update;

 private:
  void note(const char* what) {
    if (events_) events_->push_back(name_ + ":" + what);
  }
  std::string name_;
  Events* events_ = nullptr;
};

}  // namespace engine_test
