// The harness acts as a player would: through the input layer, on nodes found by path, and
// says clearly when a path leads nowhere tappable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/image.h"
#include "engine/testing/harness_fixture.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::Node;
using engine::Vec2;
using engine::testing::add_box;
using engine::testing::add_canvas;
using engine::testing::Harness;
using engine::testing::HarnessError;
using engine::testing::HarnessTest;

// Writes down where the pointer went down and came up on its node.
class PointerLog : public engine::Component, public engine::ui::PointerDownHandler, public engine::ui::PointerUpHandler {
 public:
  // Each event appends one entry, so the vector sizes also tell how many presses and releases
  // reached this node.
  std::vector<Vec2> downs, ups;
  void on_pointer_down(engine::ui::PointerEvent& e) override { downs.push_back(e.position); }
  void on_pointer_up(engine::ui::PointerEvent& e) override { ups.push_back(e.position); }
};

// Counts the frames in which the back key went down.
class BackCounter : public engine::Component {
 public:
  int presses = 0;
  void update() override {
    // This runs once a frame, so a press still reported in a later frame would be counted again.
    if (engine::ui::Screen::current()->input().back_pressed()) ++presses;
  }
};

using Actions = HarnessTest;

TEST_F(Actions, ATapByPathGoesThroughTheInputLayerToWhatIsOnTop) {
  Node& c = add_canvas(h_.scene(), "Canvas");
  auto& open = add_box(c, "Open", {300, 400}, {200, 100}).add_component<engine::ui::Button>();
  auto& covered = add_box(c, "Covered", {700, 400}, {200, 100}).add_component<engine::ui::Button>();
  // The box has no click handler of its own; lying over the button is enough to keep the tap from
  // it, so reached stays 0.
  add_box(c, "Cover", {700, 400}, {300, 200});  // drawn later, so on top: it takes the tap
  int opened = 0, reached = 0;
  open.on_click.connect([&] { ++opened; });
  covered.on_click.connect([&] { ++reached; });
  // A frame has to run first: boxes get their place on the screen during a frame, and a tap needs
  // that place.
  h_.step_frames();
  h_.tap("Canvas/Open");
  h_.tap("Canvas/Covered");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(reached, 0);
}

TEST_F(Actions, ADragByPathRunsFromCentreToCentre) {
  Node& c = add_canvas(h_.scene(), "Canvas");
  auto& log = add_box(c, "Pad", {540, 960}, {1080, 1920}).add_component<PointerLog>();
  // From and To only mark places. Both are added after Pad and lie over it, yet Pad gets the
  // pointer events, because these boxes are made with false as the last argument and do not catch
  // the pointer.
  add_box(c, "From", {200, 300}, {100, 100}, false);
  add_box(c, "To", {800, 1500}, {50, 50}, false);
  h_.step_frames();
  h_.drag("Canvas/From", "Canvas/To");
  // These stop the test on a wrong count, before index 0 is read from a vector that may be empty.
  ASSERT_EQ(log.downs.size(), 1u);
  ASSERT_EQ(log.ups.size(), 1u);
  EXPECT_EQ(log.downs[0], (Vec2{200, 300}));
  EXPECT_EQ(log.ups[0], (Vec2{800, 1500}));
}

TEST_F(Actions, BackIsOneFrameOfTheBackKey) {
  auto& counter = h_.scene().create_node("Keys").add_component<BackCounter>();
  h_.step_frames();
  h_.back();
  // Three further frames give a key that stayed down the chance to push the count past 1.
  h_.step_frames(3);
  EXPECT_EQ(counter.presses, 1);
}

TEST_F(Actions, TheSceneToBuildInComesBackAfterALoadReplacedIt) {
  h_.scenes().register_scene("empty", [](engine::Scene&) {});
  h_.scene().create_node("Old");
  h_.load_scene("empty");
  EXPECT_THROW(h_.node("Old"), HarnessError);
  // After the load, asking for the scene yields one to build in again. It is called "test", not
  // "empty", and Old is gone from it.
  h_.scene().create_node("New");
  EXPECT_EQ(h_.node("New").scene().name(), "test");
}

TEST_F(Actions, StepSecondsLandsExactlyOnTheTime) {
  h_.step_seconds(1.0);
  // The comparison has no tolerance: sixty whole frames would overshoot the second, so the last
  // one has to be cut to what remains.
  EXPECT_EQ(h_.engine().time().time_us, 1'000'000);
  EXPECT_EQ(h_.engine().frame_count(), 60u);  // 59 whole frames and a shorter last one
}

TEST_F(Actions, TextIsReadByPath) {
  Node& c = add_canvas(h_.scene(), "Canvas");
  add_box(c, "Title", {540, 100}, {600, 80}, false).add_component<engine::ui::Text>().set_text("سلام");
  EXPECT_EQ(h_.text("Canvas/Title"), "سلام");
  // The canvas node carries no Text itself. Its child's text is not used instead, and the result
  // is an error rather than an empty string.
  EXPECT_THROW(h_.text("Canvas"), HarnessError);
}

TEST(Harness, ScreenshotSavesTheLastFrameAtTheScreensSize) {
  // The screen is a tenth of the 1080 by 1920 canvas units in which the box is given, so the red
  // box fills the picture and pixel (54, 96) is its middle.
  Harness h({.width = 108, .height = 192});
  Node& c = add_canvas(h.scene(), "Canvas");
  add_box(c, "Red", {540, 960}, {1080, 1920}).get_component<engine::ui::Image>()->color = {1, 0, 0, 1};
  h.step_frames();
  const auto file = test_support::temp_dir() / "harness-screenshot.png";
  h.screenshot(file);
  const auto picture = engine::render::Image::load_png(file.string());
  EXPECT_EQ(picture.width(), 108);
  EXPECT_EQ(picture.height(), 192);
  EXPECT_EQ(picture.at(54, 96), (engine::Pixel{255, 0, 0, 255}));
}

TEST(Harness, PathsThatCannotBeTappedAreNamedWithTheReason) {
  Harness h;
  Node& c = add_canvas(h.scene(), "Canvas");
  add_box(c, "Hidden", {540, 960}, {100, 100}).set_active(false);
  c.create_child("Bare");
  add_box(c, "Empty", {540, 960}, {0, 100});
  add_box(c, "Away", {540, 2500}, {100, 100});
  add_box(c, "Late", {540, 960}, {100, 100});
  Node& loose = h.scene().create_node("Loose");
  // With a RectTransform in place, the reason left to report is that no canvas stands above the
  // node.
  loose.add_component<engine::ui::RectTransform>();
  h.step_frames();
  add_box(c, "Unplaced", {540, 960}, {100, 100});  // not laid out until the next frame
  struct Case {
    const char* path;
    const char* says;
  };
  // Unplaced is tried after six other failing taps, so a failing tap must throw without running a
  // frame; a frame would lay the box out and make it tappable.
  const Case cases[] = {
      {"Canvas/Nope", "no node at 'Canvas/Nope': 'Canvas' has the children 'Hidden', 'Bare', 'Empty', 'Away', 'Late', 'Unplaced'"},
      {"Canvas/Late/Deeper/Still", "no node at 'Canvas/Late/Deeper/Still': 'Canvas/Late' has the children none"},
      {"Nowhere/At/All", "no node at 'Nowhere/At/All': the roots are 'Canvas', 'Loose'"},
      {"Canvas/Hidden", "node 'Canvas/Hidden' is not active"},
      {"Canvas/Bare", "node 'Canvas/Bare' has no RectTransform"},
      {"Loose", "node 'Loose' is on no canvas"},
      {"Canvas/Unplaced", "node 'Canvas/Unplaced' has no area on the screen"},
      {"Canvas/Empty", "node 'Canvas/Empty' has no area on the screen"},
      {"Canvas/Away", "node 'Canvas/Away' is off the screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      h.tap(c.path);
      // This records a failure without leaving the loop, so the remaining paths are still tried.
      ADD_FAILURE() << "tapped";
    } catch (const HarnessError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Unplaced shares this spot and comes later in the canvas. Being covered is no error for a tap,
  // just as with Canvas/Covered in the first test.
  EXPECT_NO_THROW(h.tap("Canvas/Late"));
}

}  // namespace
