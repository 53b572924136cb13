/*
 * Drives buttons, toggles and dropdowns through simulated touches and checks both their state and
 * the callbacks they fire. Each test builds its nodes on a fresh canvas and steps a frame before
 * the first touch. Touches are given in screen pixels, so their coordinates follow from where the
 * boxes were placed.
 */
#include "tests/engine_ui/ui_test_support.h"

#include "engine/ui/scroll_rect.h"
#include "engine/ui/widgets.h"

namespace ui_test {

using Widgets = HarnessTest;

TEST_F(Widgets, ButtonClickListenersCanBeClearedAndAdded) {
  Node& c = add_canvas(h_.scene(), "c");
  auto& b = add_box(c, "b", {540, 960}, {300, 120}).add_component<Button>();
  int clicks = 0;
  b.on_click.connect([&] { ++clicks; });
  h_.step_frames();
  h_.tap({540, 960});
  EXPECT_EQ(clicks, 1);
  b.on_click.clear();
  h_.tap({540, 960});
  EXPECT_EQ(clicks, 1);
  // Adds 10 instead of 1, so the total tells the listeners apart: 11 means the cleared one stayed
  // silent, while 12 would mean it still ran.
  b.on_click.connect([&] { clicks += 10; });
  h_.tap({540, 960});
  EXPECT_EQ(clicks, 11);
  // Released somewhere else: no click.
  h_.press({540, 960});
  h_.release({100, 100});
  EXPECT_EQ(clicks, 11);
  b.interactable = false;
  h_.tap({540, 960});
  EXPECT_EQ(clicks, 11);
  h_.step_frames();
  EXPECT_EQ(b.get_component<Graphic>()->tint, b.disabled_color);
}

TEST_F(Widgets, PressedButtonIsTintedAndADragTurnsThePressIntoAScroll) {
  ScrollRect& sr = add_scroll_view(add_canvas(h_.scene(), "c"), {540, 960}, {800, 800}, 3000);
  // The view's top left corner is at (140, 560), so a box centred at (400, 300) in the unscrolled
  // content is at (540, 860) on the screen, where the press lands.
  auto& b = add_box(sr.content->node(), "b", {400, 300}, {300, 150}).add_component<Button>();
  int clicks = 0;
  b.on_click.connect([&] { ++clicks; });
  h_.step_frames();
  h_.press({540, 860});
  EXPECT_TRUE(b.is_pressed());
  EXPECT_EQ(b.get_component<Graphic>()->tint, b.pressed_color);
  // Moves up in 20 pixel steps, 160 in all from the press, so the view sees a gradual drag that
  // takes the press away from the button.
  for (int y = 840; y >= 700; y -= 20) h_.move({540, static_cast<float>(y)});
  EXPECT_FALSE(b.is_pressed());
  h_.release({540, 700});
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(sr.scroll_offset(), 100);
}

TEST_F(Widgets, ToggleFlipsAndReports) {
  Node& c = add_canvas(h_.scene(), "c");
  auto& t = add_box(c, "t", {540, 960}, {120, 120}).add_component<Toggle>();
  std::vector<bool> seen;
  t.on_value_changed.connect([&](bool on) { seen.push_back(on); });
  h_.step_frames();
  h_.tap({540, 960});
  h_.tap({540, 960});
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // The second argument turns the report off: the listener still has only the two values from the
  // taps.
  t.set_is_on(true, false);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Widgets, DropdownOpensSelectsAndCloses) {
  Node& c = add_canvas(h_.scene(), "c");
  Node& d = add_box(c, "d", {540, 400}, {600, 120});
  auto& dd = d.add_component<Dropdown>();
  Node& caption = d.create_child("caption");
  caption.add_component<RectTransform>().stretch();
  dd.caption_text = &caption.add_component<Text>();
  dd.options = {"اول", "دوم", "سوم"};
  std::vector<int> changes;
  dd.on_value_changed.connect([&](int v) { changes.push_back(v); });
  h_.step_frames();
  // The first option is shown without any choice being made, and no change is reported for it: the
  // list of changes below holds only the tapped index.
  EXPECT_EQ(dd.caption_text->text(), "اول");
  h_.tap({540, 400});
  EXPECT_TRUE(dd.is_expanded());
  h_.step_frames();
  // The list opens below the box: 8 px gap, 12 px padding, items 110 tall.
  h_.tap({540, 460 + 8 + 12 + 110 * 2 + 55});
  h_.step_frames();
  EXPECT_EQ(dd.value(), 2);
  EXPECT_EQ(changes, (std::vector<int>{2}));
  EXPECT_EQ(dd.caption_text->text(), "سوم");
  EXPECT_FALSE(dd.is_expanded());
  // A tap outside the open list closes it without a change.
  h_.tap({540, 400});
  h_.step_frames();
  h_.tap({100, 1800});
  h_.step_frames();
  EXPECT_FALSE(dd.is_expanded());
  EXPECT_EQ(changes.size(), 1u);
}

}  // namespace ui_test
