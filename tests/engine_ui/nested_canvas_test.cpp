#include "tests/engine_ui/ui_test_support.h"

namespace ui_test {

class NestedCanvas : public HarnessTest {
 protected:
  // A canvas on a full-size child of `parent` (so boxes inside it keep screen coordinates).
  Node& nested(Node& parent, const std::string& name, int sorting, bool override_sorting) {
    Node& n = parent.create_child(name);
    n.add_component<RectTransform>().stretch();
    auto& c = n.add_component<Canvas>();
    c.sorting_order = sorting;
    c.override_sorting = override_sorting;
    return n;
  }
  Node& colored(Node& parent, const std::string& name, Vec2 center, Vec2 size, Color c) {
    Node& n = add_box(parent, name, center, size);
    n.get_component<Image>()->color = c;
    return n;
  }
  Pixel at(Vec2 p) { return h_.screen().frame().at(static_cast<int>(p.x), static_cast<int>(p.y)); }

  static constexpr Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
      kBlack{0, 0, 0, 255};
};

TEST_F(NestedCanvas, OverridingCanvasTakesItsPlaceAmongAllCanvases) {
  // root (order 0): red, then the nested canvas (green), then a later sibling (blue);
  // another top-level canvas at order 3 (black) overlaps the same spot.
  struct Case {
    bool override_sorting;
    int order;
    Pixel top;
  };
  const Case cases[] = {
      {false, 100, kBlack},  // inline: its own order means nothing, blue covers it, black covers all
      {true, 5, kGreen},    // above the root and the canvas at 3
      {true, 2, kBlack},     // above the root (and its later sibling), below the canvas at 3
      {true, -1, kBlack},    // below everything
  };
  for (const Case& c : cases) {
    Node& root = add_canvas(h_.scene(), "root", 0);
    colored(root, "red", {540, 960}, {600, 600}, {1, 0, 0, 1});
    Node& inner = nested(root, "inner", c.order, c.override_sorting);
    Node& green = colored(inner, "green", {540, 960}, {400, 400}, {0, 1, 0, 1});
    Node& blue = colored(root, "blue", {540, 960}, {200, 200}, {0, 0, 1, 1});
    Node& other = add_canvas(h_.scene(), "other", 3);
    Node& black = colored(other, "black", {540, 960}, {100, 100}, {0, 0, 0, 1});
    h_.step_frames();
    SCOPED_TRACE(::testing::Message() << "override " << c.override_sorting << " order " << c.order);
    // The centre: every box overlaps; the ring between the black and the blue box: green, blue and red.
    EXPECT_EQ(at({540, 960}), c.top);
    Node* centre = c.top == kGreen ? &green : &black;
    EXPECT_EQ(h_.screen().raycast({540, 960}), centre);
    const bool greenOverBlue = c.override_sorting && c.order > 0;
    EXPECT_EQ(at({540, 880}), greenOverBlue ? kGreen : kBlue);
    EXPECT_EQ(h_.screen().raycast({540, 880}), greenOverBlue ? &green : &blue);
    // Where only red and green overlap, green wins unless it went below the root canvas.
    const bool greenOverRed = !c.override_sorting || c.order >= 0;
    EXPECT_EQ(at({540, 800}), greenOverRed ? kGreen : kRed);
    EXPECT_EQ(h_.screen().raycast({540, 800}), greenOverRed ? &green : root.find("red"));
    root.destroy();
    other.destroy();
    h_.step_frames();
  }
}

TEST_F(NestedCanvas, KeepsTheGroupsAboveItButLeavesTheirMasks) {
  h_.screen().clear_color = {0, 0, 0, 1};
  Node& root = add_canvas(h_.scene(), "root");
  Node& window = add_box(root, "window", {540, 960}, {200, 200});
  window.add_component<Mask>();
  auto& group = window.add_component<CanvasGroup>();
  Node& inner = nested(window, "inner", 10, true);
  inner.get_component<RectTransform>()->place({0, 1}, {1080, 1920}, {-440, 860});  // screen coordinates again
  inner.get_component<RectTransform>()->pivot = {0, 1};
  Node& wide = colored(inner, "wide", {540, 960}, {800, 100}, {0, 1, 0, 1});
  h_.step_frames();
  // Outside the masked window the nested canvas still draws and takes hits.
  EXPECT_EQ(at({200, 960}), kGreen);
  EXPECT_EQ(h_.screen().raycast({200, 960}), &wide);

  group.alpha = 0.5f;
  group.blocks_raycasts = false;
  h_.step_frames();
  EXPECT_NEAR(at({200, 960}).g, 128, 2);
  EXPECT_EQ(h_.screen().raycast({200, 960}), nullptr);
}

}  // namespace ui_test
