/*
 * Covers log delivery to subscribers, resource lookup by path, and the engine's frame time. The
 * log tests read back through a LogCapture what was sent, and the resource tests point the
 * Resources singleton at two fresh folders and restore its roots afterwards. The clock test drives
 * an Engine with fake clocks, so each expected time is an exact number of microseconds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/engine_core/test_support.h"

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, since opening a file in a missing folder fails; binary mode
// keeps the newlines as given, so loaded text compares byte for byte.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(Log, SubscribersSeeEveryLevelWithStackTextsForErrors) {
  engine::LogCapture capture;
  engine::Log::debug("d");
  engine::Log::info("i");
  engine::Log::warning("w");
  engine::Log::error("e");
  engine::Log::exception(std::runtime_error("x"), "loading the menu");
  const auto entries = capture.entries();
  ASSERT_EQ(entries.size(), 5u);
  const engine::LogLevel levels[] = {engine::LogLevel::Debug, engine::LogLevel::Info, engine::LogLevel::Warning,
                                     engine::LogLevel::Error, engine::LogLevel::Exception};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].level, levels[i]);
  EXPECT_TRUE(entries[1].stack_trace.empty());
  EXPECT_FALSE(entries[3].stack_trace.empty());
  EXPECT_EQ(entries[4].message, "x");
  EXPECT_NE(entries[4].stack_trace.find("loading the menu"), std::string::npos);
}

TEST(Log, ASubscriberThatLogsOrThrowsDoesNotLoopOrStopOthers) {
  struct Noisy : engine::LogSubscriber {
    int seen = 0;
    void on_log(const engine::LogEntry&) override {
      ++seen;
      engine::Log::info("echo");  // must not come back to us
      throw std::runtime_error("subscriber failure");
    }
  } noisy;
  engine::LogCapture capture;
  engine::Log::subscribe(&noisy);
  engine::Log::warning("first");
  // The log was handed a plain pointer to this local object, so it has to be taken out before the
  // function ends.
  engine::Log::unsubscribe(&noisy);
  EXPECT_EQ(noisy.seen, 1);
  EXPECT_EQ(capture.count(engine::LogLevel::Warning, "first"), 1);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::Resources::instance().roots();
    const fs::path dir = engine_test::fresh_test_dir();
    root_a_ = dir / "a";
    root_b_ = dir / "b";
    // Both folders are searched: the labels are written under the first and the beep under the
    // second.
    engine::Resources::instance().set_roots({root_a_, root_b_});
  }
  void TearDown() override { engine::Resources::instance().set_roots(saved_); }
  std::vector<fs::path> saved_;
  fs::path root_a_, root_b_;
};

TEST_F(ResourcesTest, LoadsByPathWithoutExtensionFromEitherFolderAndCaches) {
  write(root_a_ / "Common/AIModel/PersianLabels.txt", "گربه\nسگ\n");
  // The explicit length keeps the zero byte in the middle, where a plain C string would end after
  // one byte.
  write(root_b_ / "Generated/beep.bytes", std::string("\x01\x00\x02", 3));
  auto& res = engine::Resources::instance();
  auto labels = res.load<engine::TextAsset>("Common/AIModel/PersianLabels");
  EXPECT_EQ(labels->text(), "گربه\nسگ\n");
  EXPECT_EQ(res.load<engine::TextAsset>("Generated/beep")->bytes().size(), 3u);
  EXPECT_EQ(res.load<engine::TextAsset>("Common/AIModel/PersianLabels"), labels);  // the cached copy
}

TEST_F(ResourcesTest, MissingOrEscapingPathsAreErrorsNamingThePath) {
  // This file really exists one level above the roots, so "../outside" has to be refused for
  // leaving them, not because nothing is there.
  write(root_a_.parent_path() / "outside.txt", "secret");
  auto& res = engine::Resources::instance();
  for (const char* path : {"Common/Nothing", "../outside", "/etc/hostname", ""}) {
    SCOPED_TRACE(path);
    try {
      res.load<engine::TextAsset>(path);
      ADD_FAILURE() << "loaded " << path;
    } catch (const engine::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("resource not found: ") + path), std::string::npos);
    }
    // The same paths give null here, where load throws.
    EXPECT_EQ(res.try_load<engine::TextAsset>(path), nullptr);
  }
}

TEST(Clocks, FrameTimeFollowsTheFakeClockInWholeMicroseconds) {
  // The engine gets a clock for frames, a wall clock and a frame limit of 100,000 microseconds.
  engine::FakeClock frame(5'000'000), wall(1'700'000'000'000'000);
  engine::Engine e({&frame, &wall, 100'000});
  frame.advance(16'667);
  e.step();
  // The frame clock started at 5,000,000, yet the first delta is just the advance since the engine
  // was built.
  EXPECT_EQ(e.time().delta_us, 16'667);
  frame.advance(2'000'000);  // a stall is cut to the limit
  e.step();
  EXPECT_EQ(e.time().delta_us, 100'000);
  e.set_time_scale(0.5f);
  frame.advance(40'000);
  e.step();
  // 40,000 at a time scale of 0.5 gives 20,000, while the unscaled delta keeps the full 40,000.
  EXPECT_EQ(e.time().delta_us, 20'000);
  EXPECT_EQ(e.time().unscaled_delta_us, 40'000);
  // Engine time adds up the cut and scaled deltas: 16,667 + 100,000 + 20,000 = 136,667.
  EXPECT_EQ(e.time().time_us, 136'667);
  EXPECT_EQ(e.frame_count(), 3u);
  // The wall clock was not advanced, so it still reads its starting value; frame time does not
  // feed into it.
  EXPECT_EQ(e.utc_now(), 1'700'000'000'000'000);
}

}  // namespace
