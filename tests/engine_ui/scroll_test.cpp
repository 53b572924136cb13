#include "tests/engine_ui/ui_test_support.h"

#include "engine/ui/recycling_list.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace ui_test {

class Scroll : public HarnessTest {
 protected:
  // A scroll view 800 tall at the middle of the screen, its content `height` tall.
  ScrollRect& make_scroll(float height) {
    ScrollRect& sr = add_scroll_view(add_canvas(h_.scene(), "c"), {540, 960}, {800, 800}, height);
    sr.node().add_component<Mask>();
    h_.step_frames();
    return sr;
  }
};

TEST_F(Scroll, ADragMovesTheContentWithTheFinger) {
  ScrollRect& sr = make_scroll(3000);
  EXPECT_NEAR(sr.scroll_offset(), 0, 0.01);
  EXPECT_NEAR(sr.vertical_normalized_position(), 1, 0.001);
  h_.drag_and_hold({540, 1200}, {540, 900});  // finger up 300 px: the content follows it up
  EXPECT_NEAR(sr.scroll_offset(), 300, 0.5);
  EXPECT_TRUE(sr.is_dragging());
  h_.release({540, 900});
  // Let go while moving: inertia carries it further, then it comes to rest.
  float atRelease = sr.scroll_offset();
  h_.step_frames(5);
  EXPECT_GT(sr.scroll_offset(), atRelease + 20);
  h_.step_frames(240);
  EXPECT_NEAR(sr.velocity().y, 0, 0.01);
  EXPECT_LE(sr.scroll_offset(), 2200.01);
  EXPECT_GT(sr.vertical_normalized_position(), 0);
  EXPECT_LT(sr.vertical_normalized_position(), 1);
}

TEST_F(Scroll, PulledPastTheEdgeItSpringsBack) {
  ScrollRect& sr = make_scroll(3000);
  h_.drag_and_hold({540, 700}, {540, 1100});  // pulling down at the top
  float pulled = sr.scroll_offset();
  EXPECT_LT(pulled, -10);
  EXPECT_GT(pulled, -400);  // the rubber band gives less than the finger moved
  h_.release({540, 1100});
  h_.step_frames(60);
  EXPECT_NEAR(sr.scroll_offset(), 0, 0.5);

  sr.movement_type = MovementType::Clamped;
  h_.drag_and_hold({540, 700}, {540, 1100});
  EXPECT_NEAR(sr.scroll_offset(), 0, 0.01);
  h_.release({540, 1100});
}

// Hears the drags of the node it sits on, beside the scroll view.
class DragLog : public Component, public DragHandler {
 public:
  std::string events;
  void on_begin_drag(PointerEvent&) override { events += "begin "; }
  void on_drag(PointerEvent&) override {
    if (events.find("drag") == std::string::npos) events += "drag ";
  }
  void on_end_drag(PointerEvent&) override { events += "end"; }
};

TEST_F(Scroll, EveryDragHandlerOnTheDraggedNodeHearsTheDragInComponentOrder) {
  ScrollRect& sr = make_scroll(3000);
  auto& log = sr.node().add_component<DragLog>();
  h_.drag({540, 1200}, {540, 900});
  EXPECT_EQ(log.events, "begin drag end");
  EXPECT_NEAR(sr.scroll_offset(), 300, 60);  // the scroll view still moved (inertia adds a little)

  log.set_enabled(false);
  log.events.clear();
  h_.drag({540, 1200}, {540, 900});
  EXPECT_EQ(log.events, "");
}

TEST_F(Scroll, NormalizedPositionMapsToTheScrollRange) {
  ScrollRect& sr = make_scroll(2800);
  sr.set_vertical_normalized_position(0);
  EXPECT_NEAR(sr.scroll_offset(), 2000, 0.01);
  sr.set_vertical_normalized_position(0.5f);
  EXPECT_NEAR(sr.scroll_offset(), 1000, 0.01);
}

// 1000 rows of 100 (row 7 is 300 tall); each view shows its index.
class Rows : public ListDataSource {
 public:
  CellView* prefab = nullptr;
  int filled = 0;
  int number_of_cells(RecyclingList&) override { return 1000; }
  float cell_size(RecyclingList&, int i) override { return i == 7 ? 300.f : 100.f; }
  CellView& cell_view(RecyclingList& list, int i, int) override {
    CellView& v = list.get_cell_view(*prefab);
    v.node().get_component_in_children<Text>()->set_text(std::to_string(i));
    ++filled;
    return v;
  }
};

class RecyclingListTest : public Scroll {
 protected:
  Rows rows;
  RecyclingList* list = nullptr;
  void SetUp() override {
    ScrollRect& sr = make_scroll(10);
    Node& prefabNode = h_.scene().create_node("row prefab");
    prefabNode.add_component<RectTransform>();
    prefabNode.add_component<Image>();
    rows.prefab = &prefabNode.add_component<CellView>();
    Node& label = prefabNode.create_child("label");
    label.add_component<RectTransform>().stretch();
    label.add_component<Text>();
    prefabNode.set_active(false);
    list = &sr.node().add_component<RecyclingList>();
    list->spacing = 10;
    list->data_source = &rows;
    list->reload_data();
    h_.step_frames();
  }
  std::string textOf(int index) {
    CellView* v = list->cell_view_at(index);
    return v ? v->node().get_component_in_children<Text>()->text() : "<none>";
  }
};

TEST_F(RecyclingListTest, OnlyVisibleCellsHaveViewsAndViewsAreReused) {
  EXPECT_EQ(list->start_data_index(), 0);
  EXPECT_EQ(list->end_data_index(), 7);  // rows 0..6 end at 760, row 7 starts at 770 < 800
  EXPECT_EQ(textOf(3), "3");
  int createdAtStart = list->views_created();
  // Scroll through a long stretch by dragging: the same few views serve every row.
  for (int i = 0; i < 6; ++i) {
    h_.drag({540, 1300}, {540, 700});
  }
  h_.step_frames(30);
  EXPECT_GT(list->start_data_index(), 30);
  EXPECT_LE(list->views_created(), createdAtStart + 3);
  EXPECT_GT(rows.filled, list->views_created() * 3);
  for (auto [index, view] : list->active_cell_views()) {
    EXPECT_EQ(view->data_index, index);
    EXPECT_EQ(textOf(index), std::to_string(index));
    // Each view sits at its row's place: offset = index*110 + 200 (row 7 is taller).
    float expectTop = index * 110.f + (index > 7 ? 200.f : 0.f);
    EXPECT_NEAR(view->get_component<RectTransform>()->anchored_position().y, -expectTop, 0.01);
  }
}

using Lists = HarnessTest;

// A list made together with its canvas fills its viewport in the very first frame: the rows are
// created after the layout that sizes the viewport, placed, and drawn at once.
TEST_F(Lists, ARecyclingListIsCompleteInItsFirstFrame) {
  Node& c = add_canvas(h_.scene(), "c");
  Node& view = add_box(c, "view", {540, 960}, {800, 800});
  view.add_component<Mask>();
  auto& sr = view.add_component<ScrollRect>();
  Node& content = view.create_child("content");
  sr.content = &content.add_component<RectTransform>();
  Rows rows;
  Node& prefabNode = h_.scene().create_node("row prefab");
  prefabNode.add_component<RectTransform>();
  prefabNode.add_component<Image>().color = Color{1, 0, 0, 1};
  rows.prefab = &prefabNode.add_component<CellView>();
  Node& label = prefabNode.create_child("label");
  label.add_component<RectTransform>();
  label.add_component<Text>();
  prefabNode.set_active(false);
  auto& list = view.add_component<RecyclingList>();
  list.spacing = 10;
  list.data_source = &rows;
  h_.step_frames();
  EXPECT_EQ(list.start_data_index(), 0) << list.scroll_position();
  EXPECT_EQ(list.end_data_index(), 7);
  // Row 6 (660..760 below the viewport's top edge at 560) is red in the frame.
  Pixel p = h_.screen().frame().at(540, 560 + 710);
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 40);
}

TEST_F(RecyclingListTest, JumpsToADataIndex) {
  list->jump_to_data_index(500);
  h_.step_frames();
  // Row 500 starts at 500*110+200; with spacing its gap (10) counts as part of it.
  EXPECT_NEAR(list->scroll_position(), 500 * 110.f + 200 - 10, 0.5);
  EXPECT_EQ(list->start_data_index(), 500);
  EXPECT_EQ(textOf(500), "500");
  EXPECT_EQ(list->cell_view_at(3), nullptr);

  // Centre of row 7 at the centre of the viewport, without spacing.
  list->jump_to_data_index(7, 0.5f, 0.5f, false);
  h_.step_frames();
  EXPECT_NEAR(list->scroll_position(), 770 + 150 - 400, 0.5);

  // The last rows cannot scroll above the end.
  list->jump_to_data_index(999);
  h_.step_frames();
  EXPECT_NEAR(list->scroll_position(), list->scroll_size(), 0.5);

  // A glide reaches its target over its duration, then calls back.
  bool done = false;
  list->jump_to_data_index(100, 0, 0, true, Ease::InOutQuad, 0.5f, [&] { done = true; });
  h_.step_frames(10);
  EXPECT_FALSE(done);
  h_.step_frames(30);
  EXPECT_TRUE(done);
  EXPECT_NEAR(list->scroll_position(), 100 * 110.f + 200 - 10, 0.5);
  EXPECT_EQ(textOf(100), "100");
}

}  // namespace ui_test
