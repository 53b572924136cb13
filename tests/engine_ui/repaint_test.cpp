// Repainting only what changed: each change of the table is painted as the next frame paints it
// (only the regions it touched) and compared, pixel for pixel, with a full repaint of the same
// state; a frame in which nothing changed paints nothing.
#include <gtest/gtest.h>

#include <functional>

#include "engine/gallery/gallery.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "tests/engine_ui/ui_test_support.h"

namespace {

using namespace ui_test;

// Starts each test from the gallery scene after it has been stepped a few frames, so the scene's
// first painting is not mistaken for the effect of a change.
class Repaint : public HarnessTest {
 protected:
  void SetUp() override {
    gallery::register_gallery_components();
    h_.load_scene(gallery::kSceneName);
    h_.step_frames(3);
  }
  // Adds up the areas of the regions the screen reports as repainted. The right and bottom edges
  // are exclusive, so a region from x 10 to 30 and y 5 to 10 counts 20 * 5 = 100 pixels. Regions
  // that overlap would be counted once for each.
  long long repainted_pixels() {
    long long n = 0;
    for (const render::RectI& r : h_.screen().repainted_regions())
      n += static_cast<long long>(r.x1 - r.x0) * (r.y1 - r.y0);
    return n;
  }
};

TEST_F(Repaint, AFrameWithNothingChangedPaintsNothing) {
  // Kept as a copy, because the frames stepped below must not be able to alter the picture they
  // are compared with.
  const render::Image before = h_.screen().frame();
  h_.step_frames();
  EXPECT_TRUE(h_.screen().repainted_regions().empty());
  h_.step_frames(5);
  EXPECT_EQ(repainted_pixels(), 0);
  EXPECT_EQ(before.encode_png(), h_.screen().frame().encode_png());
}

// One row of the table: the label shown when a check fails, and the edit made to the live scene.
struct Change {
  const char* what;
  std::function<void(Harness&)> apply;
};

// The rows share one scene and run in order, so they build on each other: the prize is hidden
// before it is shown again, and the avatar is disabled before its picture is swapped. Moving or
// removing a row can change what a later one tests.
TEST_F(Repaint, EachChangeRepaintsPartOfTheScreenAndMatchesAFullRepaint) {
  const auto path_node = [](Harness& h, const char* path) -> Node& { return h.node(path); };
  const Change changes[] = {
      {"a panel's colour",
       [&](Harness& h) { path_node(h, "Gallery/Controls/Music/Switch").get_component<Panel>()->color = Color::rgb(0xff3366); }},
      {"a text's words",
       [&](Harness& h) { path_node(h, "Gallery/Controls/Music/Label").get_component<Text>()->set_text("صدا"); }},
      {"a rectangle moved",
       [&](Harness& h) {
         auto* rt = path_node(h, "Gallery/Controls/Music/Switch/Knob").get_component<RectTransform>();
         rt->set_anchored_position(rt->anchored_position() + Vec2{-62, 0});
       }},
      {"a node hidden", [&](Harness& h) { path_node(h, "Gallery/Texts/Prize").set_active(false); }},
      {"a node shown again", [&](Harness& h) { path_node(h, "Gallery/Texts/Prize").set_active(true); }},
      {"a graphic disabled",
       [&](Harness& h) { path_node(h, "Gallery/TopBar/Avatar").get_component<Image>()->set_enabled(false); }},
      {"a picture swapped",
       [&](Harness& h) {
         // The row before left this image disabled, so it has to be enabled for the new picture to
         // be drawn.
         path_node(h, "Gallery/TopBar/Avatar").get_component<Image>()->set_enabled(true);
         path_node(h, "Gallery/TopBar/Avatar").get_component<Image>()->sprite = h.screen().services().sprite("UI/Icons/gear");
       }},
      {"a fill amount", [&](Harness& h) { path_node(h, "Gallery/Controls/Progress/Fill").get_component<Image>()->fill_amount = 0.2f; }},
      {"a canvas group faded",
       [&](Harness& h) { path_node(h, "Gallery/Controls/Dropdown").add_component<CanvasGroup>().alpha = 0.4f; }},
      {"the drawing order changed", [&](Harness& h) { path_node(h, "Gallery/Background/Bubble2").set_as_first_sibling(); }},
      {"a turned node turned further", [&](Harness& h) { path_node(h, "Gallery/Texts/Sticker").transform().set_local_rotation(-20); }},
      {"a text inside a turned node", [&](Harness& h) { path_node(h, "Gallery/Texts/Sticker/Text").get_component<Text>()->set_text("جایزه"); }},
      {"a node destroyed", [&](Harness& h) { path_node(h, "Gallery/Controls/Timer").destroy(); }},
      {"a template added", [&](Harness& h) { instantiate_prefab("Common/RedMark", &path_node(h, "Gallery/Controls")); }},
  };
  const long long whole = static_cast<long long>(h_.screen().width()) * h_.screen().height();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply(h_);
    // Two frames: a destroyed node goes at the end of the frame it was destroyed in.
    long long painted = 0;
    for (int frame = 0; frame < 2; ++frame) {
      h_.step_frames();
      // Summed over both frames, so the limit below applies to them together: a single full
      // repaint in either frame would already exceed half the screen.
      painted += repainted_pixels();
    }
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, whole / 2);
    // Copied before the full repaint, which would otherwise replace the picture under test. The
    // full frame can stay a reference, since no frame is stepped while the two are compared.
    const render::Image partial = h_.screen().frame();
    // Only asks for the repaint; the next frame carries it out. It also gives the next row a fully
    // painted starting picture, so a stale pixel isn't blamed on a later change.
    h_.screen().repaint_all();
    h_.step_frames();
    const render::Image& full = h_.screen().frame();
    int wrong = 0;
    // Starts inside out, so the first differing pixel sets all four edges: a lone one at (5, 7)
    // gives x 5..6, y 7..8.
    render::RectI where{full.width(), full.height(), 0, 0};
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x)
        if (!(partial.at(x, y) == full.at(x, y))) {
          ++wrong;
          where = {std::min(where.x0, x), std::min(where.y0, y), std::max(where.x1, x + 1), std::max(where.y1, y + 1)};
        }
    EXPECT_EQ(wrong, 0) << "differing pixels within x " << where.x0 << ".." << where.x1 << ", y " << where.y0 << ".."
                        << where.y1;
  }
}

}  // namespace
