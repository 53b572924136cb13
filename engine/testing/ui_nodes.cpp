/*
 * Builds small node trees for tests, turning positions measured downwards from the screen's top
 * left into anchors and offsets of a y-up layout.
 */
#include "engine/testing/ui_nodes.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::testing {

Node& add_canvas(Scene& scene, const std::string& name, int sorting) {
  Node& n = scene.create_node(name);
  n.add_component<ui::RectTransform>();
  n.add_component<ui::Canvas>().sorting_order = sorting;
  n.add_component<ui::CanvasScaler>();
  return n;
}

Node& add_box(Node& parent, const std::string& name, Vec2 center, Vec2 size, bool with_image) {
  Node& n = parent.create_child(name);
  auto& rt = n.add_component<ui::RectTransform>();
  // Anchored to the parent's top-left corner, (0, 1), with y negated: a centre of (540, 300)
  // becomes the offset (540, -300).
  rt.place({0, 1}, size, {center.x, -center.y});
  rt.pivot = {0.5f, 0.5f};
  if (with_image) n.add_component<ui::Image>();
  return n;
}

ui::ScrollRect& add_scroll_view(Node& parent, Vec2 center, Vec2 size, float content_height) {
  Node& view = add_box(parent, "view", center, size);
  auto& sr = view.add_component<ui::ScrollRect>();
  Node& content = view.create_child("content");
  auto& crt = content.add_component<ui::RectTransform>();
  // The anchors span the view's top edge, so a size_delta width of 0 means exactly as wide as the
  // view.
  crt.anchor_min = {0, 1};
  crt.anchor_max = {1, 1};
  crt.pivot = {0.5f, 1};
  crt.size_delta = {0, content_height};
  sr.content = &crt;
  return sr;
}

}  // namespace engine::testing
