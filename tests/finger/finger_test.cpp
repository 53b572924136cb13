// The synthetic finger draws people's drawings of a word on the real canvas of the debug scene,
// through the input layer, and the recogniser names the word; without the doodle folder it
// draws nothing and says why.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/debug/DrawDebugScene.h"
#include "engine/core/core.h"
#include "engine/core/log.h"
#include "engine/testing/harness_fixture.h"
#include "engine/ui/text.h"
#include "tests/support/temp_dir.h"
#include "tools/finger/SyntheticFinger.h"

namespace {

using finger::SyntheticFinger;

class Finger : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    drawing::DrawingManager::isMobile = false;
    drawing::RegisterDrawDebugComponents();
    h_.load_scene("draw");
    h_.step_frames();
    guesses = h_.node("Canvas/Guesses").get_component<engine::ui::Text>();
  }
  // Feeds the drawing one event per frame, as a hand would; then waits for the guesses of the
  // whole drawing. Each finished stroke asks for a prediction and the network runs on its own
  // thread, so an earlier stroke's guesses may show first: the drawing's own are in once every
  // stroke has finished and the predictor has nothing running or waiting.
  void Draw(SyntheticFinger& hand) {
    auto& canvas = *engine::find_component_in_scene<drawing::DrawingManager>(*h_.scenes().active_scene());
    auto& predictor = *engine::find_component_in_scene<drawing::DrawingPredictor>(*h_.scenes().active_scene());
    std::size_t finished = 0;
    const base::ListenerId counting = canvas.OnLineFinished.connect([&finished] { ++finished; });
    h_.move({540, 800});  // the finger comes over the board: drawing is enabled
    while (hand.Feed(h_.input())) h_.step_frames();
    auto settled = [&] {
      return finished >= hand.Strokes().size() && !predictor.isBusy() && !predictor.waitingInput() &&
             !guesses->text().empty();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
      h_.step_frames();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    canvas.OnLineFinished.disconnect(counting);
  }
  int StrokesOnTheBoard() {
    auto* manager = engine::find_component_in_scene<drawing::DrawingManager>(*h_.scenes().active_scene());
    return manager->linesCount;
  }

  engine::ui::Text* guesses = nullptr;
};

TEST_F(Finger, APersonsDrawingOfAWordIsDrawnThroughTheCanvasAndRecognised) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";

  // Words the recogniser knows well; each finger takes a hold-out drawing it never trained on.
  for (const char* word : {"clock", "camera"}) {
    SCOPED_TRACE(word);
    SyntheticFinger hand;
    ASSERT_TRUE(hand.Prepare(word)) << hand.Problem();
    ASSERT_FALSE(hand.Strokes().empty());
    // At a human pace: a drawing takes a good part of a second or more.
    EXPECT_GT(hand.FramesLeft(), 30u);
    guesses->set_text("");
    engine::find_component_in_scene<drawing::DrawingManager>(*h_.scenes().active_scene())->CleanBoard();
    h_.step_frames(2);
    Draw(hand);
    EXPECT_EQ(StrokesOnTheBoard(), static_cast<int>(hand.Strokes().size()));
    const std::string best = guesses->text();
    ASSERT_FALSE(best.empty());
    EXPECT_NE(best.find(std::string(". ") + word + " "), std::string::npos) << best;
  }
}

TEST_F(Finger, WithoutTheDoodleFolderItSaysSoAndDrawsNothing) {
  SyntheticFinger::Options options;
  options.doodleFolder = test_support::own_temp_dir("finger") / "no-doodles-here";
  SyntheticFinger hand(options);
  EXPECT_FALSE(hand.Prepare("clock"));
  EXPECT_NE(hand.Problem().find("no doodle folder at"), std::string::npos) << hand.Problem();
  EXPECT_TRUE(hand.Done());
  EXPECT_FALSE(hand.Feed(h_.input()));
  h_.step_frames(3);
  EXPECT_EQ(StrokesOnTheBoard(), 0);

  if (!SyntheticFinger::HasDrawings()) return;  // the rest needs the real folder
  SyntheticFinger real;
  EXPECT_FALSE(real.Prepare("no such word"));
  EXPECT_NE(real.Problem().find("no drawings of \"no such word\""), std::string::npos) << real.Problem();
}

}  // namespace
