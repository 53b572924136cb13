/*
 * Writes errors to the engine's log and reads what the logger puts into a text on screen. Entries
 * are gathered as they are logged and appear with the next frame, so the tests step a frame before
 * they read the text.
 */
#include "app/services/ExceptionLogger.h"

#include <thread>

#include "engine/testing/ui_nodes.h"
#include "tests/app_services/app_services_fixture.h"

namespace app_services_test {
namespace {

class ErrorLog : public AppServicesTest {
 protected:
  void SetUp() override {
    AppServicesTest::SetUp();
    engine::Node& canvas = engine::testing::add_canvas(h.scene(), "Canvas");
    engine::Node& node = engine::testing::add_box(canvas, "ErrorLog", {540, 960}, {1000, 1800}, false);
    // Kept inactive until the output is set, so the logger does not start without it.
    node.set_active(false);
    output_ = &node.add_component<engine::ui::Text>();
    output_->set_text("errors:\n");
    logger_ = &node.add_component<ExceptionLogger>();
    logger_->exceptionOutput = output_;
    node.set_active(true);
  }

  engine::ui::Text* output_ = nullptr;
  ExceptionLogger* logger_ = nullptr;
};

TEST_F(ErrorLog, TheSameErrorThreeTimesIsOneEntryWithItsRepeatCount) {
  // Three writes give a count of 3 but a shown repeat of 2, since the first is not a repeat.
  // Message and trace together form the key, so "boom" from Loader.start is an entry of its own.
  for (int i = 0; i < 3; ++i) engine::Log::write(engine::LogLevel::Error, "boom", "at Spinner.update");
  engine::Log::warning("a warning is not shown");
  engine::Log::info("nor is news");
  engine::Log::write(engine::LogLevel::Exception, "other", "at Loader.start");
  engine::Log::write(engine::LogLevel::Error, "boom", "at Loader.start");
  h.step_frames(1);
  EXPECT_EQ(output_->text(),
            "errors:\n"
            "**(+2)** boom (2)\nat Spinner.update\n\n"
            "other\nat Loader.start\n\n"
            "boom\nat Loader.start\n\n");
  EXPECT_EQ(logger_->errorCountDict.at("boomat Spinner.update"), 3);
  EXPECT_EQ(logger_->errorCountDict.at("boomat Loader.start"), 1);
}

TEST_F(ErrorLog, ErrorsOfOtherThreadsAreShownOnTheMainThread) {
  std::thread worker([] { engine::Log::write(engine::LogLevel::Error, "worker failed", "at Worker.run"); });
  // After the join the error has surely been logged, yet the text must stay unchanged until the
  // main thread runs a frame.
  worker.join();
  EXPECT_EQ(output_->text(), "errors:\n");
  h.step_frames(1);
  EXPECT_EQ(output_->text(), "errors:\nworker failed\nat Worker.run\n\n");
}

TEST_F(ErrorLog, WithoutAnOutputNothingIsCountedAndAGoneLoggerHearsNothing) {
  logger_->exceptionOutput = nullptr;
  engine::Log::write(engine::LogLevel::Error, "boom", "trace");
  h.step_frames(1);
  EXPECT_TRUE(logger_->errorCountDict.empty());
  logger_->node().destroy();
  // Lets the destruction finish before the next error is written.
  h.step_frames(1);
  engine::Log::write(engine::LogLevel::Error, "after", "trace");  // must not reach the destroyed logger
  h.step_frames(1);
}

}  // namespace
}  // namespace app_services_test
