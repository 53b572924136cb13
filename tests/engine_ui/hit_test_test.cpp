/*
 * Builds small canvases in the harness scene and checks which node a screen point hits, and where
 * scaling, layout groups and size fitting put the rects. A test adds boxes by centre and size,
 * steps the frames so that layout and drawing catch up, then asks the screen for a raycast or a
 * pixel, or a RectTransform for its screen rect. After a change to the tree or a flag, the frames
 * are stepped again before the next question.
 */
#include "tests/engine_ui/ui_test_support.h"

#include "engine/ui/layout.h"

namespace ui_test {

using HitTest = HarnessTest;

TEST_F(HitTest, TopCanvasWinsThenLaterSiblings) {
  // Made in the "wrong" order on purpose: sorting order decides, not creation order.
  Node& top = add_canvas(h_.scene(), "top", 10);
  Node& bottom = add_canvas(h_.scene(), "bottom", 0);
  Node& over = add_box(top, "over", {300, 300}, {200, 200});
  Node& under = add_box(bottom, "under", {300, 300}, {600, 600});
  Node& sibling1 = add_box(bottom, "first", {800, 1200}, {200, 200});
  Node& sibling2 = add_box(bottom, "second", {800, 1200}, {200, 200});
  h_.step_frames();
  EXPECT_EQ(h_.screen().raycast({300, 300}), &over);
  // The lower box spans 0 to 600 on both axes and the upper one only 200 to 400, so this point
  // misses the upper box and falls through to the canvas below.
  EXPECT_EQ(h_.screen().raycast({500, 500}), &under);
  EXPECT_EQ(h_.screen().raycast({800, 1200}), &sibling2);
  // Both siblings cover the same rect, so child order alone decides: moved to the front, the
  // second is now the earlier one and loses.
  sibling2.set_as_first_sibling();
  h_.step_frames();
  EXPECT_EQ(h_.screen().raycast({800, 1200}), &sibling1);
  EXPECT_EQ(h_.screen().raycast({1000, 100}), nullptr);
}

TEST_F(HitTest, MasksClipHitsAndGroupsOrFlagsLetThemThrough) {
  Node& c = add_canvas(h_.scene(), "c");
  Node& back = add_box(c, "back", {540, 960}, {1080, 1920});
  Node& window = add_box(c, "window", {540, 960}, {400, 400});
  window.add_component<Mask>();
  // A child larger than its masked parent: outside the mask it is neither drawn nor hit.
  Node& big = add_box(window, "big", {200, 200}, {1000, 1000});
  big.get_component<Image>()->color = {1, 0, 0, 1};
  h_.step_frames();
  EXPECT_EQ(h_.screen().raycast({540, 960}), &big);
  // The big box spans x 40 to 1040, so 100 is inside it, but the masked window starts at 340 and
  // the hit goes to the back.
  EXPECT_EQ(h_.screen().raycast({100, 960}), &back);
  EXPECT_EQ(h_.screen().frame().at(100, 960), (Pixel{255, 255, 255, 255}));  // back is white
  EXPECT_EQ(h_.screen().frame().at(540, 960).g, 0);                                  // big is red

  big.get_component<Image>()->raycast_target = false;
  h_.step_frames();
  EXPECT_EQ(h_.screen().raycast({540, 960}), &window);
  // The group sits on the window itself, so the window's own image stops taking hits too.
  window.add_component<CanvasGroup>().blocks_raycasts = false;
  h_.step_frames();
  EXPECT_EQ(h_.screen().raycast({540, 960}), &back);
}

TEST_F(HitTest, CanvasScalerFitsTheReferenceResolution) {
  Screen small(h_.engine(), h_.input(), 540, 960);
  Node& c = add_canvas(h_.scene(), "c");
  Node& b = add_box(c, "b", {540, 960}, {200, 200});
  h_.step_frames();
  // Half the pixels: the box is at half the place and half the size.
  auto r = b.get_component<RectTransform>()->screen_rect();
  // The left edge is 540 - 100 = 440 in reference units, and the scale of 0.5 makes that 220.
  EXPECT_NEAR(r.x, 220, 0.01);
  EXPECT_NEAR(r.w, 100, 0.01);
  EXPECT_EQ(small.raycast({270, 480}), &b);
}

TEST_F(HitTest, LayoutGroupsPlaceTheirChildren) {
  Node& c = add_canvas(h_.scene(), "c");
  Node& column = add_box(c, "column", {540, 960}, {600, 1000}, false);
  auto& v = column.add_component<VerticalLayoutGroup>();
  v.padding = {20, 20, 30, 30};
  v.spacing = 10;
  // With this set the items take their preferred height of 100, not the 50 they were made with.
  v.control_child_height = true;
  for (int i = 0; i < 3; ++i) {
    Node& item = add_box(column, "item" + std::to_string(i), {0, 0}, {50, 50});
    item.add_component<LayoutElement>().preferred_height = 100;
  }
  Node& row = add_box(c, "row", {540, 1700}, {600, 100}, false);
  auto& across = row.add_component<HorizontalLayoutGroup>();
  across.reverse_arrangement = true;  // Persian rows start on the right
  across.spacing = 20;
  for (int i = 0; i < 2; ++i) add_box(row, "cell" + std::to_string(i), {0, 0}, {100, 100});
  h_.step_frames();
  // Column: top 960 - 500 = 460, padding 30; items 100 tall, 10 apart, stretched to 560 wide.
  for (int i = 0; i < 3; ++i) {
    auto r = column.child(static_cast<size_t>(i)).get_component<RectTransform>()->screen_rect();
    EXPECT_NEAR(r.y, 490 + i * 110, 0.01) << i;
    EXPECT_NEAR(r.h, 100, 0.01);
    EXPECT_NEAR(r.x, 260, 0.01);
    EXPECT_NEAR(r.w, 560, 0.01);
  }
  auto first = row.child(0).get_component<RectTransform>()->screen_rect();
  auto second = row.child(1).get_component<RectTransform>()->screen_rect();
  EXPECT_GT(first.x, second.x);
  EXPECT_NEAR(first.x - second.right(), 20, 0.01);
}

TEST_F(HitTest, ContentSizeFitterGrowsWithItsChildren) {
  Node& c = add_canvas(h_.scene(), "c");
  Node& list = add_box(c, "list", {540, 200}, {600, 10}, false);
  list.get_component<RectTransform>()->pivot = {0.5f, 1};
  auto& v = list.add_component<VerticalLayoutGroup>();
  v.control_child_height = true;
  v.spacing = 5;
  list.add_component<ContentSizeFitter>();
  for (int i = 0; i < 4; ++i) add_box(list, "i", {0, 0}, {10, 10}).add_component<LayoutElement>().preferred_height = 50;
  h_.step_frames();
  // Four items and the three gaps between them make 215, in place of the 10 the list started with.
  EXPECT_NEAR(list.get_component<RectTransform>()->size().y, 4 * 50 + 3 * 5, 0.01);
}

}  // namespace ui_test
