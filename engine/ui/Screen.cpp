/*
 * Runs a UI frame in two halves that share a list of hit areas. Before updates, pointer positions
 * are tested against the areas recorded by the last draw, and the results become calls on handlers
 * found up the node tree. On render, canvases are laid out from parent to child and drawn in
 * sorting order, which rebuilds the hit list. Layout must come first, since clipping and hit areas
 * use the screen rectangles it writes. State per pointer lives between frames and refers to nodes
 * and components weakly.
 */
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_manager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/World.h"

namespace engine::ui {
namespace {
Screen* g_current = nullptr;

// Takes all four corners, since a turned rectangle can have its extremes at any of them, then
// flips y up to y down. With screenH 1920 and y from 100 to 300, the result starts at y 1620.
render::RectF boundsOf(const Affine2& m, Vec2 lo, Vec2 hi, float screenH) {
  Vec2 pts[4] = {m.apply(lo), m.apply({hi.x, lo.y}), m.apply(hi), m.apply({lo.x, hi.y})};
  float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Vec2& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  return {x0, screenH - y1, x1 - x0, y1 - y0};
}

bool clipContains(const render::RectI& c, Vec2 p) { return p.x >= c.x0 && p.x < c.x1 && p.y >= c.y0 && p.y < c.y1; }

// Lays out one node whose parent has been laid out, then its children.
void layoutNode(RectTransform& rt, const RectTransform& parent, float screenH) {
  Node& node = rt.node();
  if (auto* fit = node.get_component<ContentSizeFitter>(); fit && fit->enabled()) {
    float spanW = parent.size().x * (rt.anchor_max.x - rt.anchor_min.x);
    float spanH = parent.size().y * (rt.anchor_max.y - rt.anchor_min.y);
    float width = spanW + rt.size_delta.x;
    Vec2 pref = preferred_size_of(node, width);
    // Solves the size formula below for size_delta, replacing the delta set before. In a parent
    // 1000 wide with anchors 0 and 1, a preferred width of 300 stores -700.
    if (fit->horizontal_fit == FitMode::PreferredSize) rt.size_delta.x = pref.x - spanW;
    if (fit->vertical_fit == FitMode::PreferredSize) rt.size_delta.y = pref.y - spanH;
  }
  const Vec2 P = parent.size();
  // Anchors are fractions of the parent, turned into offsets from its pivot: with a width of 1000
  // and pivot 0.5, anchors 0 and 1 become -500 and 500.
  Vec2 amin{(rt.anchor_min.x - parent.pivot.x) * P.x, (rt.anchor_min.y - parent.pivot.y) * P.y};
  Vec2 amax{(rt.anchor_max.x - parent.pivot.x) * P.x, (rt.anchor_max.y - parent.pivot.y) * P.y};
  Vec2 size{amax.x - amin.x + rt.size_delta.x, amax.y - amin.y + rt.size_delta.y};
  Vec2 ref{amin.x + (amax.x - amin.x) * rt.pivot.x, amin.y + (amax.y - amin.y) * rt.pivot.y};
  RectTransformAccess::place(rt, ref, size, parent, screenH);
  // Runs between placing the node and placing its children, so changes it makes to their anchors
  // or deltas count in this same pass.
  if (auto* group = node.get_component<LayoutGroup>(); group && group->enabled()) group->arrange(rt);
  for (Node* child : node.children())
    if (child->active_self())
      if (auto* crt = child->get_component<RectTransform>()) layoutNode(*crt, rt, screenH);
}
}  // namespace

// Writes the computed values into a RectTransform (a friend of it).
void RectTransformAccess::place(RectTransform& rt, Vec2 ref, Vec2 size, const RectTransform& parent, float screenH) {
  Transform& tf = rt.transform();
  // A tween or a script that moved the node's transform moves its anchored position with it.
  if (rt.placed_ && !(tf.local_position() == rt.written_)) rt.anchored_ += tf.local_position() - rt.written_;
  Vec2 local = ref + rt.anchored_;
  tf.set_local_position(local);
  // Kept so that the next pass can tell an outside move from its own write. If layout wrote x 50
  // and a tween made it 60, the anchored position grows by 10.
  rt.written_ = local;
  rt.laid_anchored_ = rt.anchored_;
  rt.placed_ = true;
  rt.size_ = size;
  rt.world_ = parent.world_ * tf.local_matrix();
  rt.scale_ = rt.world_.apply_vector({1, 0}).length();
  rt.screen_height_ = screenH;
  Vec2 lo{-rt.pivot.x * size.x, -rt.pivot.y * size.y};
  rt.screen_ = boundsOf(rt.world_, lo, lo + size, screenH);
}

void RectTransformAccess::place_root(RectTransform& rt, Vec2 screen, float scale) {
  rt.pivot = {0.5f, 0.5f};
  rt.size_ = {screen.x / scale, screen.y / scale};
  rt.world_ = Affine2::trs({screen.x / 2, screen.y / 2}, 0, {scale, scale});
  rt.scale_ = scale;
  rt.screen_height_ = screen.y;
  rt.screen_ = {0, 0, screen.x, screen.y};
  rt.placed_ = false;
}

void RectTransformAccess::set_size(RectTransform& rt, Vec2 size) { rt.size_ = size; }

float CanvasScaler::scale_for(Vec2 screen) const {
  // Blends the two ratios as powers of two. For twice the reference width at the reference height,
  // w is 1 and h is 0, so match 0.5 gives 2^0.5, about 1.41.
  float w = std::log2(screen.x / reference_resolution.x), h = std::log2(screen.y / reference_resolution.y);
  return std::exp2(w + (h - w) * std::clamp(match_width_or_height, 0.f, 1.f));
}

Screen::Screen(Engine& engine, input::Input& input, int width, int height, Services* services)
    : engine_(engine), input_(input), width_(width), height_(height), frame_(width, height),
      services_(services ? services : &Services::shared()) {
  previous_ = g_current;
  g_current = this;
  beforeUpdate_ = engine_.before_update.connect([this] { dispatch_pointer_events(); }, this);
  render_ = engine_.render.connect([this] { draw(); }, this);
}

Screen::~Screen() {
  engine_.before_update.disconnect_owner(this);
  engine_.render.disconnect_owner(this);
  if (g_current == this) g_current = previous_;
}

Screen* Screen::current() { return g_current; }

std::vector<Canvas*> Screen::sorted_canvases() const {
  std::vector<Canvas*> all = engine_.scene_manager().find_components<Canvas>();
  // Only top-level canvases; a canvas inside another is drawn as part of it.
  std::erase_if(all, [](Canvas* c) {
    Node* p = c->node().parent();
    return !c->enabled() || (p && p->get_component_in_parent<Canvas>());
  });
  // Ascending, so higher orders are drawn later and end up on top; the stable sort keeps canvases
  // of equal order in the order they were found.
  std::stable_sort(all.begin(), all.end(), [](Canvas* a, Canvas* b) { return a->sorting_order < b->sorting_order; });
  return all;
}

void Screen::layout_canvas(Canvas& c) {
  auto* rt = c.get_component<RectTransform>();
  if (!rt) return;
  Vec2 screen{static_cast<float>(width_), static_cast<float>(height_)};
  float scale = 1;
  if (auto* scaler = c.get_component<CanvasScaler>()) scale = scaler->scale_for(screen);
  RectTransformAccess::place_root(*rt, screen, scale);
  if (auto* group = c.get_component<LayoutGroup>(); group && group->enabled()) group->arrange(*rt);
  for (Node* child : c.node().children())
    if (child->active_self())
      if (auto* crt = child->get_component<RectTransform>()) layoutNode(*crt, *rt, static_cast<float>(height_));
}

void Screen::layout() {
  for (Canvas* c : sorted_canvases()) layout_canvas(*c);
}

void Screen::draw_node(Node& n, render::Painter& p, DrawContext& ctx, bool blocks) {
  if (!n.active_self()) return;
  float alpha = ctx.alpha;
  if (auto* g = n.get_component<CanvasGroup>(); g && g->enabled()) {
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. A group that does not block turns hits
    // off for its whole subtree, and no group deeper down can turn them on again.
    ctx.alpha *= g->alpha;
    blocks = blocks && g->blocks_raycasts;
  }
  auto* rt = n.get_component<RectTransform>();
  if (rt) {
    for (std::size_t i = 0; i < n.component_count(); ++i) {
      auto* g = dynamic_cast<Graphic*>(&n.component(i));
      if (!g || !g->is_active_and_enabled()) continue;
      // At zero alpha nothing is drawn, but the hit below is still recorded, so an invisible
      // graphic can take pointers.
      if (ctx.alpha > 0) g->draw(ctx, *rt);
      if (blocks && g->raycast_target) hits_.push_back({Weak<Graphic>(g), rt->screen_rect(), p.clip()});
    }
  }
  bool masked = false;
  if (auto* m = n.get_component<Mask>(); m && m->enabled() && rt) {
    // Pushed after the node's own graphics, so the mask clips only the children. The clip stored
    // with each child's hit carries it into raycasts.
    p.pushClip(rt->screen_rect());
    masked = true;
  }
  for (Node* child : n.children()) draw_node(*child, p, ctx, blocks);
  if (masked) p.popClip();
  // ctx is shared by the whole walk, so the value from before this node has to be put back for its
  // siblings.
  ctx.alpha = alpha;
}

namespace {
// The first graphic a canvas draws (depth first), if any.
Graphic* firstGraphic(Node& n) {
  if (!n.active_self()) return nullptr;
  if (auto* g = n.get_component<Graphic>(); g && g->is_active_and_enabled()) return g;
  if (auto* cg = n.get_component<CanvasGroup>(); cg && cg->enabled() && cg->alpha < 1) return nullptr;
  for (Node* c : n.children())
    if (Graphic* g = firstGraphic(*c)) return g;
  return nullptr;
}
}  // namespace

void Screen::draw() {
  render::Painter painter(frame_);
  DrawContext ctx{painter, *services_, 1};
  auto canvases = sorted_canvases();
  for (Canvas* c : canvases) layout_canvas(*c);
  bool relayout = false;
  // The |= calls every listener even after one has asked for a new layout. There is one extra pass
  // at most, and listeners are not called again after it.
  for (LayoutListener* l : engine_.scene_manager().find_components<LayoutListener>()) relayout |= l->after_layout();
  if (relayout)
    for (Canvas* c : canvases) layout_canvas(*c);
  // Clearing 8 MB is a good part of a frame: skip it when an opaque full-screen background is
  // the first thing drawn and no world layer sits under it.
  bool covered = false;
  if (!canvases.empty() && engine_.scene_manager().find_components<WorldRenderer>().empty())
    if (Graphic* g = firstGraphic(canvases.front()->node()); g && g->rect_transform())
      covered = g->covers_opaquely(*g->rect_transform(), {0, 0, static_cast<float>(width_), static_cast<float>(height_)});
  if (!covered) frame_.fill(paint(clear_color));
  draw_world(engine_, ctx, static_cast<float>(width_), static_cast<float>(height_));
  hits_.clear();
  for (Canvas* c : canvases) {
    if (!c->node().active_in_hierarchy()) continue;
    ctx.alpha = 1;
    draw_node(c->node(), painter, ctx, true);
  }
  ++frames_;
}

std::vector<Node*> Screen::raycast_all(Vec2 p) const {
  std::vector<Node*> out;
  // Walks backwards, so the last drawn comes first. The checks are repeated because a graphic may
  // have been destroyed or disabled since the draw. A node with two hit graphics appears twice.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    Graphic* g = it->graphic.get();
    if (!g || !g->is_active_and_enabled() || !g->raycast_target) continue;
    if (it->rect.contains(p) && clipContains(it->clip, p)) out.push_back(&g->node());
  }
  return out;
}

Node* Screen::raycast(Vec2 p) const {
  auto all = raycast_all(p);
  return all.empty() ? nullptr : all.front();
}

render::RectF Screen::text_input_rect() const {
  auto* f = dynamic_cast<Focusable*>(focus_.get());
  return f ? f->caret_rect() : render::RectF{};
}

void Screen::set_focus(Component* c) {
  Component* old = focus_.get();
  if (old == c) return;
  // Set before the old field is told, so on_focus_lost already sees the new focus and a nested
  // call with the same component returns at once.
  focus_ = Weak<Component>(c);
  if (auto* f = dynamic_cast<Focusable*>(old)) f->on_focus_lost();
}

void Screen::dispatch_pointer_events() {
  for (const input::Pointer& p : input_.pointers()) handle_pointer(p);
  // Pointers that went away (a finger lifted and dropped from the list) forget their state.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool present = false;
    for (const input::Pointer& p : input_.pointers()) present |= p.id == it->first;
    it = present || it->second.down ? std::next(it) : pointers_.erase(it);
  }
  if (input_.wheel() != 0) {
    Component* owner = nullptr;
    if (auto* h = find_handler<ScrollHandler>(raycast(input_.mouse_position()), &owner)) {
      PointerEvent e;
      e.position = input_.mouse_position();
      h->on_scroll(e, input_.wheel());
    }
  }
}

namespace {
bool chainContains(Node* from, Node* target) {
  for (Node* n = from; n; n = n->parent())
    if (n == target) return true;
  return false;
}
}  // namespace

void Screen::handle_pointer(const input::Pointer& ptr) {
  PointerState& st = pointers_[ptr.id];
  Node* hit = raycast(ptr.position);
  PointerEvent e;
  e.pointer_id = ptr.id;
  e.position = ptr.position;
  e.delta = ptr.position - st.lastPos;
  e.target = hit;
  e.press_target = st.pressed.get();
  e.press_position = st.pressPos;
  e.dragging = st.dragging;
  e.click_count = st.clickCount;

  // Enter / exit as the pointer moves between nodes (the mouse hovers; a finger only while down).
  Node* hovered = st.hovered.get();
  if (hovered != hit) {
    // No exit when the new hit is still inside the handler's node: going from a button to its icon
    // leaves the button hovered. The enter test below mirrors this.
    if (auto* h = find_handler<PointerExitHandler>(hovered); h && !chainContains(hit, &dynamic_cast<Component*>(h)->node()))
      h->on_pointer_exit(e);
    if (auto* h = find_handler<PointerEnterHandler>(hit); h && !chainContains(hovered, &dynamic_cast<Component*>(h)->node()))
      h->on_pointer_enter(e);
    st.hovered = Weak<Node>(hit);
  }

  if (ptr.pressed) {
    st.down = true;
    st.pressPos = ptr.position;
    st.pressed = Weak<Node>(hit);
    st.dragging = false;
    e.press_target = hit;
    e.press_position = ptr.position;
    double now = engine_.time().unscaled_time();
    // Counts up when the press comes within 0.35 s of the last completed click: after a click at
    // 10.0, a press at 10.2 is number 2, while one at 10.5 starts again at 1.
    st.clickCount = now - st.lastClickTime < 0.35 ? st.clickCount + 1 : 1;
    e.click_count = st.clickCount;
    Component* owner = nullptr;
    auto* down = find_handler<PointerDownHandler>(hit, &owner);
    // Remembered at press time, so that the release reaches the same component wherever the
    // pointer is by then, or nobody if it has been destroyed.
    st.downHandler = Weak<Component>(down ? owner : nullptr);
    if (down) down->on_pointer_down(e);
    auto* click = find_handler<PointerClickHandler>(hit, &owner);
    st.clickHandler = Weak<Component>(click ? owner : nullptr);
    st.eligibleForClick = click != nullptr;
    auto* drag = find_handler<DragHandler>(hit, &owner);
    st.dragHandler = Weak<Component>(drag ? owner : nullptr);
    // Pressing anywhere outside the focused field takes the focus away from it.
    if (Component* f = focus_.get(); f && !chainContains(hit, &f->node())) set_focus(nullptr);
  }

  if (st.down && ptr.held && !ptr.pressed) {
    Vec2 moved = ptr.position - st.pressPos;
    auto* drag = dynamic_cast<DragHandler*>(st.dragHandler.get());
    // Straight distance from the press: with a threshold of 12, a move of (8, 8) is 11.3 and stays
    // a press, (9, 9) is 12.7 and starts a drag. Without a drag handler, a press may wander and
    // still click.
    if (!st.dragging && drag && moved.length() >= drag_threshold) {
      st.dragging = true;
      st.eligibleForClick = false;
      e.dragging = true;
      drag->on_begin_drag(e);
      // A press that became a drag is no press for the button under it any more.
      if (auto* up = dynamic_cast<PointerUpHandler*>(st.downHandler.get())) up->on_pointer_up(e);
      // Otherwise the release would send on_pointer_up a second time.
      st.downHandler.reset();
    } else if (st.dragging && drag && !(e.delta == Vec2{0, 0})) {
      drag->on_drag(e);
    }
  }

  // Not an alternative to the press branch, so a tap that goes down and up in one frame still gets
  // its click.
  if (ptr.released && st.down) {
    st.down = false;
    if (auto* up = dynamic_cast<PointerUpHandler*>(st.downHandler.get())) up->on_pointer_up(e);
    Component* clickOwner = st.clickHandler.get();
    // A click needs the release over the press handler's node or something inside it.
    if (st.eligibleForClick && clickOwner && chainContains(hit, &clickOwner->node())) {
      st.lastClickTime = engine_.time().unscaled_time();
      if (auto* click = dynamic_cast<PointerClickHandler*>(clickOwner)) click->on_pointer_click(e);
    }
    if (st.dragging)
      if (auto* drag = dynamic_cast<DragHandler*>(st.dragHandler.get())) {
        e.dragging = false;
        drag->on_end_drag(e);
      }
    st.dragging = false;
    st.downHandler.reset();
    st.clickHandler.reset();
    st.dragHandler.reset();
    // A finger that lifted hovers nothing.
    if (ptr.id != input::kMousePointer) {
      if (auto* h = find_handler<PointerExitHandler>(hit)) h->on_pointer_exit(e);
      st.hovered.reset();
    }
  }
  st.lastPos = ptr.position;
}

}  // namespace engine::ui
