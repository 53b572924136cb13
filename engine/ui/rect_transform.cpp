/*
 * Sets up UI rectangles from code and maps screen pixels into them. The setters turn a wanted
 * rectangle into anchors, size_delta and anchored position. The queries use matrices and the
 * screen height stored in the object, so they answer for the last layout.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/node.h"

namespace engine::ui {

void RectTransform::set_size(Vec2 size) {
  Vec2 span{0, 0};
  if (Node* p = node().parent())
    if (auto* prt = p->get_component<RectTransform>()) span = {prt->size_.x, prt->size_.y};
  // Solves size = span * anchor range + size_delta: 300 wide in a fully stretched parent of 400
  // gives -100.
  size_delta = {size.x - span.x * (anchor_max.x - anchor_min.x), size.y - span.y * (anchor_max.y - anchor_min.y)};
  size_ = size;
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  pivot = {0.5f, 0.5f};
  size_delta = {-(left + right), -(bottom + top)};
  // Unequal margins shift the centre: left 10 and right 30 move it by -10.
  anchored_ = {(left - right) / 2, (bottom - top) / 2};
}

void RectTransform::place(Vec2 at, Vec2 size, Vec2 position) {
  anchor_min = anchor_max = pivot = at;
  size_delta = size;
  size_ = size;
  anchored_ = position;
}

Vec2 RectTransform::screen_to_local(Vec2 screen) const {
  Vec2 up{screen.x, screen_height_ - screen.y};
  return world_.inverse().apply(up);
}

Vec2 RectTransform::screen_to_drawn(Vec2 screen) const {
  Vec2 up = drawn_.apply(screen_to_local(screen));
  return {up.x, screen_height_ - up.y};
}

bool RectTransform::contains_screen_point(Vec2 screen) const {
  Vec2 p = screen_to_local(screen);
  float x0 = -pivot.x * size_.x, y0 = -pivot.y * size_.y;
  // The far edges are excluded, so rectangles that share an edge don't both claim it.
  return p.x >= x0 && p.y >= y0 && p.x < x0 + size_.x && p.y < y0 + size_.y;
}

void RectTransform::reflect(Reflection<RectTransform>& r) {
  r.kept_with_descendants()
      .field("anchor_min", &RectTransform::anchor_min)
      .field("anchor_max", &RectTransform::anchor_max)
      .field("pivot", &RectTransform::pivot)
      .field("size_delta", &RectTransform::size_delta)
      .field("anchored_position", &RectTransform::anchored_);
}

}  // namespace engine::ui
