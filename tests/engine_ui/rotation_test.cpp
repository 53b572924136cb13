#include "tests/engine_ui/ui_test_support.h"

namespace ui_test {

class Rotation : public HarnessTest {
 protected:
  void SetUp() override {
    Node& c = add_canvas(h_.scene(), "c");
    back_ = &add_box(c, "back", {540, 960}, {1080, 1920});
    back_->get_component<Image>()->color = {0, 0, 0, 1};
    root_ = &c;
  }
  Node& tile(Node& parent, const std::string& name, Vec2 center, Vec2 size, Color color, float degrees) {
    Node& n = add_box(parent, name, center, size);
    n.get_component<Image>()->color = color;
    n.transform().set_local_rotation(degrees);
    return n;
  }
  Pixel at(Vec2 p) { return h_.screen().frame().at(static_cast<int>(p.x), static_cast<int>(p.y)); }

  static constexpr Pixel kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
      kBlue{0, 0, 255, 255};
  Node* root_ = nullptr;
  Node* back_ = nullptr;
};

TEST_F(Rotation, ATurnedSubtreeIsDrawnAndHitAsItLooks) {
  // A 400 × 400 square turned 45° is a diamond reaching 283 px from its centre; a child up and
  // to the right of its centre turns with it, to straight above the centre.
  Node& square = tile(*root_, "square", {540, 960}, {400, 400}, {1, 0, 0, 1}, 45);
  Node& corner = add_box(square, "corner", {300, 100}, {60, 60});  // (100, 100) from the centre, y up
  corner.get_component<Image>()->color = {0, 1, 0, 1};
  h_.step_frames();
  struct Probe {
    Vec2 at;
    Node* hit;
    Pixel color;
  };
  const Probe probes[] = {
      {{540 + 250, 960}, &square, kRed},      // the diamond's tip, outside the unturned square
      {{540, 960 - 250}, &square, kRed},
      {{540 + 180, 960 + 180}, back_, kBlack},  // the unturned square's corner, outside the diamond
      {{540, 960 - 141}, &corner, kGreen},     // where the child turned to
      {{540 + 100, 960 - 100}, &square, kRed},  // where it would be unturned
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.at.x << ", " << p.at.y);
    EXPECT_EQ(h_.screen().raycast(p.at), p.hit);
    EXPECT_EQ(at(p.at), p.color);
  }
  EXPECT_TRUE(square.get_component<RectTransform>()->contains_screen_point({540 + 250, 960}));
  EXPECT_FALSE(square.get_component<RectTransform>()->contains_screen_point({540 + 180, 960 + 180}));
  // The bounds on the screen are the diamond's.
  EXPECT_NEAR(square.get_component<RectTransform>()->screen_bounds().w, 566, 1);

  // Turned back, the square is drawn straight again and its corner hits.
  square.transform().set_local_rotation(0);
  h_.step_frames();
  EXPECT_EQ(h_.screen().raycast({540 + 180, 960 + 180}), &square);
  EXPECT_EQ(at({540 + 180, 960 + 180}), kRed);
  EXPECT_EQ(at({540 + 100, 960 - 100}), kGreen);
}

TEST_F(Rotation, AMaskThatTurnsClipsByItsTurnedRectangle) {
  Node& window = tile(*root_, "window", {540, 960}, {400, 400}, {1, 0, 0, 1}, 45);
  window.add_component<Mask>();
  Node& big = add_box(window, "big", {200, 200}, {1000, 1000});
  big.get_component<Image>()->color = {0, 0, 1, 1};
  h_.step_frames();
  EXPECT_EQ(h_.screen().raycast({540 + 250, 960}), &big);
  EXPECT_EQ(at({540 + 250, 960}), kBlue);
  // Inside the child but outside the turned mask: neither drawn nor hit.
  EXPECT_EQ(h_.screen().raycast({540 + 180, 960 + 180}), back_);
  EXPECT_EQ(at({540 + 180, 960 + 180}), kBlack);
}

TEST_F(Rotation, TurnsInsideTurnsAddUp) {
  // 100 × 40 turned -45° inside a square turned 45°: straight on the screen again.
  Node& square = tile(*root_, "square", {540, 960}, {300, 300}, {0, 0, 1, 1}, 45);
  Node& bar = tile(square, "bar", {150, 150}, {100, 40}, {1, 0, 0, 1}, -45);
  h_.step_frames();
  EXPECT_EQ(at({540 + 45, 960}), kRed);
  EXPECT_EQ(at({540 - 45, 960 + 15}), kRed);
  EXPECT_EQ(at({540, 960 + 35}), kBlue);
  EXPECT_EQ(h_.screen().raycast({540 + 45, 960}), &bar);
  EXPECT_EQ(h_.screen().raycast({540, 960 + 35}), &square);
}

TEST_F(Rotation, ANestedCanvasUnderATurnTurnsWithIt) {
  Node& square = tile(*root_, "square", {540, 960}, {400, 400}, {1, 0, 0, 1}, 45);
  Node& inner = square.create_child("inner");
  inner.add_component<RectTransform>().stretch();
  auto& c = inner.add_component<Canvas>();
  c.override_sorting = true;
  c.sorting_order = 5;
  Node& corner = add_box(inner, "corner", {300, 100}, {60, 60});
  corner.get_component<Image>()->color = {0, 1, 0, 1};
  h_.step_frames();
  EXPECT_EQ(at({540, 960 - 141}), kGreen);
  EXPECT_EQ(h_.screen().raycast({540, 960 - 141}), &corner);
  EXPECT_EQ(at({540 + 100, 960 - 100}), kRed);
}

}  // namespace ui_test
