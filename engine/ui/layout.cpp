/*
 * Measures UI nodes and places the children of row, column and grid groups. Measuring is
 * recursive: a row or column asks preferred_size_of for each child, and a child that is itself a
 * group answers through its own preferred_size. Arranging reads the group's laid-out size, so that
 * must be known first, and writes each child's anchors, size_delta and anchored position, leaving
 * its laid-out size alone. Both take their children from layout_children, so they agree on which
 * nodes count and in what order.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine::ui {
namespace {
// Both helpers rely on Alignment being declared row by row, three to a row: MiddleRight is 5, so 5
// % 3 = 2 gives 1 across, and 5 / 3 = 1 gives .5 down.
float align_x(Alignment a) { return static_cast<int>(a) % 3 / 2.f; }  // 0 left, .5 centre, 1 right
float align_y(Alignment a) { return static_cast<int>(a) / 3 / 2.f; }  // 0 upper, .5 middle, 1 lower
}  // namespace

Vec2 preferred_size_of(const Node& node, float width) {
  Vec2 size{-1, -1};
  for (std::size_t i = 0; i < node.component_count(); ++i)
    if (auto* src = dynamic_cast<LayoutSource*>(&node.component(i)); src && node.component(i).enabled()) {
      size = src->preferred_size(width);
      break;
    }
  // With no answer from an enabled source, each axis takes the laid-out size, or size_delta while
  // that is still zero.
  if (size.x < 0) {
    auto* rt = node.get_component<RectTransform>();
    size = rt ? Vec2{rt->size().x > 0 ? rt->size().x : rt->size_delta.x,
                     rt->size().y > 0 ? rt->size().y : rt->size_delta.y}
              : Vec2{0, 0};
  }
  // Each axis is overridden separately, so an element can fix the width and leave the height to
  // the content.
  if (auto* le = node.get_component<LayoutElement>()) {
    if (le->preferred_width >= 0) size.x = le->preferred_width;
    if (le->preferred_height >= 0) size.y = le->preferred_height;
  }
  return size;
}

void set_child_rect(RectTransform& child, float x, float y, float w, float h) {
  child.anchor_min = child.anchor_max = {0, 1};
  child.size_delta = {w, h};
  // Anchored positions are y up from the parent's top-left corner, so moving down is negative.
  // With a centred pivot, x 10, y 20, w 100 and h 40 give (60, -40).
  child.set_anchored_position({x + child.pivot.x * w, -(y + (1 - child.pivot.y) * h)});
}

std::vector<RectTransform*> LayoutGroup::layout_children() const {
  std::vector<RectTransform*> out;
  for (Node* c : node().children()) {
    if (!c->active_self()) continue;
    if (auto* le = c->get_component<LayoutElement>(); le && le->ignore_layout) continue;
    if (auto* rt = c->get_component<RectTransform>()) out.push_back(rt);
  }
  if (reverse_arrangement) std::reverse(out.begin(), out.end());
  return out;
}

// A row or a column: children one after another along the main axis (down a column, along a
// row), sized on the cross axis by the control / force-expand switches.
void LayoutGroup::arrange_linear(RectTransform& self, bool vertical) {
  auto kids = layout_children();
  if (kids.empty()) return;
  const Vec2 size = self.size();
  const float inner_w = size.x - padding.left - padding.right;
  const float inner_h = size.y - padding.top - padding.bottom;
  const float inner_main = vertical ? inner_h : inner_w, inner_cross = vertical ? inner_w : inner_h;
  const bool control_main = vertical ? control_child_height : control_child_width;
  const bool control_cross = vertical ? control_child_width : control_child_height;
  const bool expand_main = vertical ? child_force_expand_height : child_force_expand_width;
  const bool expand_cross = vertical ? child_force_expand_width : child_force_expand_height;
  std::vector<Vec2> sizes;  // (main, cross)
  float total = 0;
  for (RectTransform* k : kids) {
    Vec2 own{k->size().x > 0 ? k->size().x : k->size_delta.x, k->size().y > 0 ? k->size().y : k->size_delta.y};
    // A column that controls widths passes its inner width, so a child whose height depends on its
    // width is measured for the room it has.
    Vec2 p = preferred_size_of(k->node(), vertical && control_cross ? inner_w : k->size_delta.x);
    float pm = vertical ? p.y : p.x, pc = vertical ? p.x : p.y;
    float om = vertical ? own.y : own.x, oc = vertical ? own.x : own.y;
    Vec2 s{control_main ? pm : om, control_cross ? (expand_cross ? inner_cross : std::min(inner_cross, pc)) : oc};
    sizes.push_back(s);
    total += s.x;
  }
  total += spacing * static_cast<float>(kids.size() - 1);
  // Only leftover room is shared out, equally. Two children of 100 with spacing 20 in 300 leave
  // 80, so each grows to 140.
  if (control_main && expand_main && total < inner_main) {
    float extra = (inner_main - total) / static_cast<float>(kids.size());
    for (Vec2& s : sizes) s.x += extra;
    total = inner_main;
  }
  const float align_main = vertical ? align_y(child_alignment) : align_x(child_alignment);
  const float align_cross = vertical ? align_x(child_alignment) : align_y(child_alignment);
  // Children that overflow the main axis start at the leading padding, whatever the alignment.
  float at = std::max(0.f, inner_main - total) * align_main;
  for (size_t i = 0; i < kids.size(); ++i) {
    float cross = (inner_cross - sizes[i].y) * align_cross;
    if (vertical)
      set_child_rect(*kids[i], padding.left + cross, padding.top + at, sizes[i].y, sizes[i].x);
    else
      set_child_rect(*kids[i], padding.left + at, padding.top + cross, sizes[i].x, sizes[i].y);
    at += sizes[i].x + spacing;
  }
}

Vec2 LayoutGroup::preferred_linear(float width, bool vertical) const {
  const float inner_w = width - padding.left - padding.right;
  const bool control_main = vertical ? control_child_height : control_child_width;
  float along = 0, across = 0;
  auto kids = layout_children();
  for (RectTransform* k : kids) {
    Vec2 p = preferred_size_of(k->node(), vertical && control_child_width ? inner_w : k->size_delta.x);
    Vec2 own{k->size().x > 0 ? k->size().x : k->size_delta.x, k->size().y > 0 ? k->size().y : k->size_delta.y};
    along += control_main ? (vertical ? p.y : p.x) : (vertical ? own.y : own.x);
    across = std::max(across, vertical ? p.x : p.y);
  }
  // The size is unsigned, so with no children size() - 1 would wrap to a huge count.
  if (!kids.empty()) along += spacing * static_cast<float>(kids.size() - 1);
  Vec2 inner = vertical ? Vec2{across, along} : Vec2{along, across};
  return {inner.x + padding.left + padding.right, inner.y + padding.top + padding.bottom};
}

int GridLayoutGroup::columns_for(float width) const {
  if (column_count > 0) return column_count;
  float inner = width - padding.left - padding.right;
  // n cells have n - 1 gaps, so one gap is added to the width before dividing: inner 320, cell 100
  // and gap 10 give 330 / 110 = 3. At least one column is kept, because callers divide by the
  // result.
  return std::max(1, static_cast<int>(std::floor((inner + grid_spacing.x) / (cell_size.x + grid_spacing.x))));
}

void GridLayoutGroup::arrange(RectTransform& self) {
  auto kids = layout_children();
  if (kids.empty()) return;
  // A reversed grid reads right to left, row by row from the top (a Persian grid), rather than
  // from its last cell.
  if (reverse_arrangement) std::reverse(kids.begin(), kids.end());
  const Vec2 size = self.size();
  int cols = columns_for(size.x);
  // Rounds up, so a partly filled last row counts: 7 children in 3 columns take 3 rows.
  int rows = (static_cast<int>(kids.size()) + cols - 1) / cols;
  // With fewer children than columns, the block is only as wide as its cells, so alignment moves
  // what is really there.
  int used_cols = std::min(cols, static_cast<int>(kids.size()));
  float grid_w = used_cols * cell_size.x + (used_cols - 1) * grid_spacing.x;
  float grid_h = rows * cell_size.y + (rows - 1) * grid_spacing.y;
  float x0 = padding.left + std::max(0.f, size.x - padding.left - padding.right - grid_w) * align_x(child_alignment);
  float y0 = padding.top + std::max(0.f, size.y - padding.top - padding.bottom - grid_h) * align_y(child_alignment);
  for (size_t i = 0; i < kids.size(); ++i) {
    int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
    // Mirrors the column within the used width: of 3 columns, the first child goes to column 2,
    // and a short last row ends up against the right side.
    if (reverse_arrangement) c = used_cols - 1 - c;
    set_child_rect(*kids[i], x0 + c * (cell_size.x + grid_spacing.x), y0 + r * (cell_size.y + grid_spacing.y),
                   cell_size.x, cell_size.y);
  }
}

Vec2 GridLayoutGroup::preferred_size(float width) const {
  auto kids = layout_children();
  int cols = columns_for(width);
  int rows = (static_cast<int>(kids.size()) + cols - 1) / cols;
  int used_cols = std::min(cols, static_cast<int>(kids.size()));
  // An empty grid has no rows or used columns; the max stops the gap count from going to -1,
  // leaving just the padding.
  return {padding.left + padding.right + used_cols * cell_size.x + std::max(0, used_cols - 1) * grid_spacing.x,
          padding.top + padding.bottom + rows * cell_size.y + std::max(0, rows - 1) * grid_spacing.y};
}

}  // namespace engine::ui
