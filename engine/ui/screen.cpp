/*
 * Places the rectangles of the enabled root canvases, draws them in a describing pass and a
 * painting pass, and passes pointer input to the nodes that hit-testing finds. Layout runs from
 * parent to child: RectTransformAccess::place writes the matrices and rectangles that the drawing
 * walk and the hit records read. draw_node and draw_layer serve both passes, with describing_
 * deciding whether they fill the frame's lists or put pixels into frame_. The hit and layer lists
 * stay until the next draw(), so pointer events are tested against the last drawn frame and hit
 * nothing before the first one.
 */
#include "engine/ui/screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/world.h"

namespace engine::ui {
namespace {
// Head of a chain linked through previous_: a new Screen puts itself here, and its destructor puts
// the one before it back.
Screen* g_current = nullptr;
// How far past a repainted region a rotated layer is drawn, in pixels: the filtering that puts
// the layer down reads its neighbours.
constexpr float kLayerMargin = 8;

// The screen rectangle (y down) of a rect [lo, hi] (y up) mapped through `m`.
render::RectF bounds_of(const Affine2& m, Vec2 lo, Vec2 hi, float screen_h) {
  // With y up, bottom() is the edge highest on the screen, so it becomes the new top. With
  // screen_h 100, a rect at y 20 with height 30 has its bottom() at 50 and ends up covering 50 to
  // 80 from the top.
  render::RectF r = render::RectF{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}.mapped(m);
  return {r.x, screen_h - r.bottom(), r.w, r.h};
}

// Lays out one node whose parent has been laid out, then its children.
void layout_node(RectTransform& rt, const RectTransform& parent, Vec2 screen) {
  Node& node = rt.node();
  // The fitter runs before the placing below because it works by changing size_delta, which the
  // size is computed from. With a parent 400 wide, anchors 0 and 1 and a preferred width of 300,
  // size_delta.x becomes -100 and the size comes out as 400 - 100 = 300.
  if (auto* fit = node.get_component<ContentSizeFitter>(); fit && fit->enabled()) {
    float span_w = parent.size().x * (rt.anchor_max.x - rt.anchor_min.x);
    float span_h = parent.size().y * (rt.anchor_max.y - rt.anchor_min.y);
    float width = span_w + rt.size_delta.x;
    // Measured at the width the node has before fitting, so a preferred height that depends on the
    // width belongs to that one.
    Vec2 pref = preferred_size_of(node, width);
    if (fit->horizontal_fit == FitMode::PreferredSize) rt.size_delta.x = pref.x - span_w;
    if (fit->vertical_fit == FitMode::PreferredSize) rt.size_delta.y = pref.y - span_h;
  }
  const Vec2 p = parent.size();
  // The anchor corners are measured from the parent's pivot, the origin of its local space. In a
  // parent 200 wide with its pivot at 0.5, anchors 0 and 1 give -100 and 100.
  Vec2 amin{(rt.anchor_min.x - parent.pivot.x) * p.x, (rt.anchor_min.y - parent.pivot.y) * p.y};
  Vec2 amax{(rt.anchor_max.x - parent.pivot.x) * p.x, (rt.anchor_max.y - parent.pivot.y) * p.y};
  Vec2 size{amax.x - amin.x + rt.size_delta.x, amax.y - amin.y + rt.size_delta.y};
  // The point that an anchored position of zero puts the pivot on: the node's own pivot, taken as
  // a fraction of the anchor rectangle.
  Vec2 ref{amin.x + (amax.x - amin.x) * rt.pivot.x, amin.y + (amax.y - amin.y) * rt.pivot.y};
  RectTransformAccess::place(rt, ref, size, parent, screen);
  // The group needs the size that place() has just written, and it must run before the children
  // are laid out so that what it sets on them is used in this same pass.
  if (auto* group = node.get_component<LayoutGroup>(); group && group->enabled()) group->arrange(rt);
  // An inactive child, or one without a RectTransform, is skipped together with everything below
  // it.
  for (Node* child : node.children())
    if (child->active_self())
      if (auto* crt = child->get_component<RectTransform>()) layout_node(*crt, rt, screen);
}
}  // namespace

// Writes the computed values into a RectTransform (a friend of it).
void RectTransformAccess::place(RectTransform& rt, Vec2 ref, Vec2 size, const RectTransform& parent, Vec2 screen) {
  const float screen_h = screen.y;
  Transform& tf = rt.transform();
  // A tween or a script that moved the node's transform moves its anchored position with it.
  if (rt.placed_ && !(tf.local_position() == rt.written_)) rt.anchored_ += tf.local_position() - rt.written_;
  // The offset is added after any outside move has been folded into anchored_, so a node that a
  // script moved by 5 stays moved by 5 instead of snapping back.
  Vec2 local = ref + rt.anchored_;
  tf.set_local_position(local);
  // Kept for the next pass, which takes a difference between this and the transform's position as
  // a move made from outside.
  rt.written_ = local;
  rt.laid_anchored_ = rt.anchored_;
  rt.placed_ = true;
  rt.size_ = size;
  rt.world_ = parent.world_ * tf.local_matrix();
  // The length of a mapped unit x vector gives the scale whatever the rotation; a separate y scale
  // is not reflected in it.
  rt.scale_ = rt.world_.apply_vector({1, 0}).length();
  rt.screen_height_ = screen_h;
  // Whole turns such as 360 or -720 count as unrotated and need no layer. Only the node's own
  // rotation matters here, as a turned ancestor has a layer of its own.
  rt.rotated_ = std::fmod(tf.local_rotation(), 360.f) != 0;
  if (!rt.rotated_) {
    // drawn_ places the node in the pixels of the image it is painted into, without the rotation
    // of turned ancestors; world_ above includes it.
    rt.drawn_ = parent.drawn_ * tf.local_matrix();
  } else {
    // Drawn unrotated into a layer whose centre is the pivot (moved by whole pixels, so the
    // layer's content stays as sharp as on the screen), then turned onto the parent's pixels.
    Affine2 unturned = parent.drawn_ * Affine2::trs(local, 0, tf.local_scale());
    Vec2 pivot = unturned.apply({0, 0});
    // With a screen 1080 wide and the pivot at x 200.3, the shift is 340 rather than 339.7, so the
    // pivot keeps its fraction of a pixel.
    Vec2 shift{std::round(screen.x / 2 - pivot.x), std::round(screen.y / 2 - pivot.y)};
    rt.drawn_ = Affine2::trs(shift, 0, {1, 1}) * unturned;
    const Affine2 flip{1, 0, 0, -1, 0, screen_h};  // y up ↔ y down, its own inverse
    // Read from right to left: a layer pixel is flipped to y up, taken back to the node's local
    // space, put into the parent with the rotation included, and flipped to y down again.
    rt.layer_ = flip * (parent.drawn_ * tf.local_matrix()) * rt.drawn_.inverse() * flip;
  }
  Vec2 lo{-rt.pivot.x * size.x, -rt.pivot.y * size.y};
  // screen_ is in the pixels of the layer the node is drawn into, while bounds_ encloses the node
  // as it lies on the screen. The two agree as long as neither the node nor an ancestor is
  // rotated.
  rt.screen_ = bounds_of(rt.drawn_, lo, lo + size, screen_h);
  rt.bounds_ = bounds_of(rt.world_, lo, lo + size, screen_h);
}

// The root fills the screen with its origin at the centre, and its size is in canvas units: a 1080
// by 1920 screen at scale 2 gives 540 by 960. Clearing placed_ keeps a later place() of the same
// transform from reading its old position as a move.
void RectTransformAccess::place_root(RectTransform& rt, Vec2 screen, float scale) {
  rt.pivot = {0.5f, 0.5f};
  rt.size_ = {screen.x / scale, screen.y / scale};
  rt.world_ = Affine2::trs({screen.x / 2, screen.y / 2}, 0, {scale, scale});
  rt.scale_ = scale;
  rt.screen_height_ = screen.y;
  rt.drawn_ = rt.world_;
  rt.rotated_ = false;
  rt.screen_ = rt.bounds_ = {0, 0, screen.x, screen.y};
  rt.placed_ = false;
}

// Changes the size alone; the matrices and rectangles stay as the last placing left them.
void RectTransformAccess::set_size(RectTransform& rt, Vec2 size) { rt.size_ = size; }

// Blends the width and height ratios as logarithms, so that doubling and halving weigh the same.
// With a reference of 1080 by 1920 and a screen of 2160 by 1920, w is 1 and h is 0: match 0 gives
// scale 2, match 1 gives 1, and 0.5 gives about 1.41. Both sizes must be positive.
float CanvasScaler::scale_for(Vec2 screen) const {
  float w = std::log2(screen.x / reference_resolution.x), h = std::log2(screen.y / reference_resolution.y);
  return std::exp2(w + (h - w) * std::clamp(match_width_or_height, 0.f, 1.f));
}

Screen::Screen(Engine& engine, input::Input& input, int width, int height, Services* services)
    : engine_(engine),
      input_(input),
      width_(width),
      height_(height),
      frame_(width, height),
      services_(services ? services : &Services::shared()) {
  previous_ = g_current;
  g_current = this;
  // Both callbacks capture this and are registered with this as their owner, which is what the
  // destructor disconnects them by.
  before_update_ = engine_.before_update.connect([this] { dispatch_pointer_events(); }, this);
  render_ = engine_.render.connect([this] { draw(); }, this);
}

Screen::~Screen() {
  engine_.before_update.disconnect_owner(this);
  engine_.render.disconnect_owner(this);
  // Only the current screen hands the place back; destroying another one leaves the current screen
  // as it is.
  if (g_current == this) g_current = previous_;
}

Screen* Screen::current() { return g_current; }

// False for a nested canvas without override_sorting: it has no entry in drawing_order() and is
// painted as an ordinary node while its enclosing canvas is walked.
bool Canvas::sorts_on_its_own() const {
  Node* p = node().parent();
  return !p || !p->get_component_in_parent<Canvas>() || override_sorting;
}

// Roots are the canvases measured from the screen. Nested ones, even those that override sorting,
// are laid out as nodes of the root above them.
std::vector<Canvas*> Screen::root_canvases() const {
  std::vector<Canvas*> all = engine_.scene_manager().find_components<Canvas>();
  std::erase_if(all, [](Canvas* c) {
    Node* p = c->node().parent();
    return !c->enabled() || (p && p->get_component_in_parent<Canvas>());
  });
  return all;
}

std::vector<Canvas*> Screen::drawing_order() const {
  std::vector<Canvas*> all = engine_.scene_manager().find_components<Canvas>();
  std::erase_if(all, [](Canvas* c) { return !c->enabled() || !c->sorts_on_its_own(); });
  // Ties keep the hierarchy order: a nested canvas comes after the canvas it sits in.
  std::stable_sort(all.begin(), all.end(), [](Canvas* a, Canvas* b) { return a->sorting_order < b->sorting_order; });
  return all;
}

// A canvas without a RectTransform is left alone, and so is its subtree. Without a CanvasScaler
// one canvas unit is one pixel.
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
      if (auto* crt = child->get_component<RectTransform>()) layout_node(*crt, *rt, screen);
}

// Layout alone: the LayoutListener round and the second layout it can ask for belong to draw().
void Screen::layout() {
  for (Canvas* c : root_canvases()) layout_canvas(*c);
}

namespace {
// A disabled canvas does not count, so when nested its content is drawn with the canvas around it.
// This has to agree with drawing_order(), or a subtree would be drawn twice or not at all.
bool sorts_apart(const Node& n) {
  auto* c = n.get_component<Canvas>();
  return c && c->enabled() && c->override_sorting;
}
}  // namespace

// One walk for both passes, in the order node, then children, so later entries lie on top. The
// node's CanvasGroup scales ctx.alpha for the whole subtree and is undone at the end; blocks is
// passed by value and needs no undoing.
void Screen::draw_node(Node& n, render::Painter& p, DrawContext& ctx, bool blocks) {
  if (!n.active_self()) return;
  // A nested canvas that sorts on its own is drawn at its own place in the order.
  if (&n != drawing_ && sorts_apart(n)) return;
  auto* rt = n.get_component<RectTransform>();
  // draw_layer sets layer_node_ to this node and calls draw_node on it again. The comparison lets
  // that second call through to the drawing below instead of opening layers without end.
  if (rt && rt->rotated() && &n != layer_node_) {
    draw_layer(*rt, &n, p, ctx, [&](render::Painter& lp, DrawContext& lctx) { draw_node(n, lp, lctx, blocks); });
    return;
  }
  float alpha = ctx.alpha;
  if (auto* g = n.get_component<CanvasGroup>(); g && g->enabled()) {
    // Groups multiply: 0.5 inside 0.5 draws at 0.25.
    ctx.alpha *= g->alpha;
    blocks = blocks && g->blocks_raycasts;
  }
  if (rt) {
    for (std::size_t i = 0; i < n.component_count(); ++i) {
      auto* g = dynamic_cast<Graphic*>(&n.component(i));
      if (!g || !g->is_active_and_enabled()) continue;
      if (describing_) {
        // A fully transparent graphic still gets an entry, with nothing recorded in it, so fading
        // it in shows up as a change of that entry. It also still takes pointer hits, since the
        // hit record does not look at alpha.
        describe(g, p, [&] {
          if (ctx.alpha > 0) g->draw(ctx, *rt);
        });
        if (blocks && g->raycast_target)
          hits_.push_back({Weak<Graphic>(g), rt->screen_rect(), p.clip(), current_layer_});
      } else if (ctx.alpha > 0) {
        auto it = local_bounds_.find(g);
        // A graphic is skipped when the pixels noted for it in the describing pass miss the region
        // being painted. Both rectangles are in the pixels of the current layer, so they can be
        // compared directly.
        if (it == local_bounds_.end() || !it->second.intersect(p.clip()).empty()) g->draw(ctx, *rt);
      }
    }
  }
  bool masked = false;
  if (auto* m = n.get_component<Mask>(); m && m->enabled() && rt) {
    // Pushed after the node's own graphics are drawn, so the mask clips the children and not the
    // node itself.
    p.push_clip(rt->screen_rect());
    masked = true;
  }
  for (Node* child : n.children()) draw_node(*child, p, ctx, blocks);
  if (masked) p.pop_clip();
  ctx.alpha = alpha;
}

// The result is in the pixels of the layer that `n` is drawn into. It must skip the same children
// as draw_node, or the layer would be cut too small or grow for content it never receives.
render::RectF Screen::subtree_bounds(Node& n, DrawContext& ctx) {
  render::RectF own, below;
  auto* rt = n.get_component<RectTransform>();
  if (rt)
    for (std::size_t i = 0; i < n.component_count(); ++i)
      if (auto* g = dynamic_cast<Graphic*>(&n.component(i)); g && g->is_active_and_enabled())
        own = own.united(g->drawn_bounds(ctx, *rt));
  for (Node* child : n.children()) {
    if (!child->active_self() || sorts_apart(*child)) continue;
    render::RectF b = subtree_bounds(*child, ctx);
    auto* crt = child->get_component<RectTransform>();
    // A rotated child's bounds come back in its own layer's pixels and are turned into this one's
    // before they are joined.
    below = below.united(crt && crt->rotated() ? b.mapped(crt->layer_to_parent()) : b);
  }
  // The mask limits what lies below; the node's own graphics may reach past it, as they do in
  // draw_node.
  if (auto* m = n.get_component<Mask>(); m && m->enabled() && rt) below = below.intersect(rt->screen_rect());
  return own.united(below);
}

void Screen::draw_layer(const RectTransform& rt, Node* n, render::Painter& p, DrawContext& ctx,
                        const std::function<void(render::Painter&, DrawContext&)>& content) {
  const Affine2& to_parent = rt.layer_to_parent();
  // Only the part of the layer that can show through the parent's clip is drawn, and of that
  // only what the subtree covers (a pixel of margin for the smoothing at the edges). Repainting
  // a region, the layer reaches a little past it, for the filtering at the region's edge.
  render::RectF visible = p.clip().to_f().inset(describing_ ? 0.f : -kLayerMargin).mapped(to_parent.inverse());
  render::RectF area = n ? subtree_bounds(*n, ctx).inset(-2).intersect(visible) : visible;
  render::RectI region = render::RectI::covering(area).intersect({0, 0, width_, height_});
  if (region.empty()) return;
  // Depth rises by one at a time, so one new image is enough. Siblings at the same depth reuse it,
  // as each layer is put down before the next is begun. The images are held by pointer, which
  // keeps `image` valid when nested content makes this vector grow.
  if (static_cast<int>(layer_images_.size()) <= layer_depth_)
    layer_images_.push_back(std::make_unique<render::Image>(width_, height_));
  render::Image& image = *layer_images_[static_cast<std::size_t>(layer_depth_)];
  render::Painter lp(image);
  lp.push_clip(region.to_f());
  // Describing, the layer is noted for hit-testing and its content is described, not painted.
  const int saved_layer = current_layer_;
  if (describing_) {
    Layer layer;
    layer.parent = current_layer_;
    // Chained outwards: this layer's pixels go to the parent layer's, and that layer's matrix
    // already leads on to the screen.
    layer.to_screen =
        current_layer_ < 0 ? to_parent : layers_[static_cast<std::size_t>(current_layer_)].to_screen * to_parent;
    layer.from_screen = layer.to_screen.inverse();
    layer.clip = p.clip();
    layer.region = region;
    layers_.push_back(layer);
    // An index rather than a reference, because nested layers append to layers_ while the content
    // is drawn.
    current_layer_ = static_cast<int>(layers_.size()) - 1;
  } else {
    lp.clear(Color::transparent());
  }
  const Node* saved_node = layer_node_;
  // Without a node, as for the turned ancestors in draw_canvas, the outer value stays in place.
  layer_node_ = n ? n : layer_node_;
  ++layer_depth_;
  DrawContext lctx{lp, ctx.services, ctx.alpha};
  content(lp, lctx);
  // Restored before the layer is put down, because that happens in the parent's pixels: describe()
  // would otherwise map the result through the inner layer's matrix.
  --layer_depth_;
  layer_node_ = saved_node;
  current_layer_ = saved_layer;
  if (describing_)
    describe(&rt, p, [&] { p.draw_image_transformed(image, region, to_parent); });
  else
    p.draw_image_transformed(image, region, to_parent);
}

// Entries are compared by `id` from frame to frame, so the same object must pass the same pointer
// each time. Graphics pass themselves, layers their RectTransform.
void Screen::describe(const void* id, render::Painter& p, const std::function<void()>& paint) {
  render::PaintRecord record;
  p.record_into(&record);
  paint();
  p.record_into(nullptr);
  local_bounds_[id] = record.bounds;
  render::RectI bounds = record.bounds;
  // Inside a layer the recorded pixels are turned onto the screen, widened by one pixel and
  // rounded outwards to whole pixels. Something entirely off the screen ends with empty bounds,
  // which add_region drops.
  if (current_layer_ >= 0 && !bounds.empty())
    bounds = render::RectI::covering(
        bounds.to_f().mapped(layers_[static_cast<std::size_t>(current_layer_)].to_screen).inset(-1));
  drawn_.push_back({id, record.hash, bounds.intersect({0, 0, width_, height_})});
}

namespace {
// Beyond this many regions a frame paints their union (each region costs a walk over the canvases).
constexpr std::size_t kMostRegions = 6;

// Adds `r` to a short list of regions, merging it with those it overlaps.
void add_region(std::vector<render::RectI>& regions, render::RectI r) {
  // Keeps the regions from overlapping, so no pixel is painted twice in a frame.
  if (r.empty()) return;
  auto unite = [](const render::RectI& a, const render::RectI& b) {
    return render::RectI{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
  };
  // The search starts over after a merge because the grown rectangle may now touch regions already
  // passed. For x ranges in the same rows, adding 5 to 22 to 0 to 10 and 20 to 30 gives first 0 to
  // 22, then 0 to 30.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = regions.begin(); it != regions.end(); ++it)
      if (!it->intersect(r).empty()) {
        r = unite(r, *it);
        regions.erase(it);
        merged = true;
        break;
      }
  }
  regions.push_back(r);
  // The seventh separate region folds them all into one.
  if (regions.size() > kMostRegions) {
    render::RectI all = regions.front();
    for (const render::RectI& each : regions) all = unite(all, each);
    regions = {all};
  }
}
}  // namespace

std::vector<render::RectI> Screen::changed_regions(bool everything) const {
  std::vector<render::RectI> regions;
  if (everything) {
    regions.push_back({0, 0, width_, height_});
    return regions;
  }
  std::unordered_map<const void*, std::size_t> before;
  for (std::size_t i = 0; i < previous_drawn_.size(); ++i) before[previous_drawn_[i].id] = i;
  std::vector<bool> still_drawn(previous_drawn_.size(), false);
  for (std::size_t i = 0; i < drawn_.size(); ++i) {
    const Drawn& now = drawn_[i];
    auto it = before.find(now.id);
    if (it == before.end()) {
      add_region(regions, now.bounds);
      continue;
    }
    const std::size_t j = it->second;
    // Entries left unmarked are gone from the new list, and the last loop repaints the place they
    // held.
    still_drawn[j] = true;
    const Drawn& then = previous_drawn_[j];
    // Drawn after a different neighbour: it moved in the drawing order.
    const void* below_now = i ? drawn_[i - 1].id : nullptr;
    // Compares the entry just below in both lists. When B goes from A, B, C, then C has A below it
    // instead of B and is repainted too, which costs some painting but misses no change of order.
    const void* below_then = j ? previous_drawn_[j - 1].id : nullptr;
    if (now.hash != then.hash || !(now.bounds == then.bounds) || below_now != below_then) {
      // The old place must be repainted to show what was behind, the new one to show the graphic
      // itself.
      add_region(regions, then.bounds);
      add_region(regions, now.bounds);
    }
  }
  for (std::size_t j = 0; j < previous_drawn_.size(); ++j)
    if (!still_drawn[j]) add_region(regions, previous_drawn_[j].bounds);
  return regions;
}

// Checks from the screen inwards: the point must show in the parent layer, lie in the clip this
// layer was put down through, and lie in the part that was drawn. `local` has a meaning only when
// the result is true.
bool Screen::layer_shows(int index, Vec2 screen, Vec2& local) const {
  if (index < 0) {
    local = screen;
    return true;
  }
  const Layer& l = layers_[static_cast<std::size_t>(index)];
  Vec2 outer;
  if (!layer_shows(l.parent, screen, outer) || !l.clip.contains(outer)) return false;
  local = l.from_screen.apply(screen);
  return l.region.contains(local);
}

namespace {
// The first graphic a canvas draws (depth first), if any.
Graphic* first_graphic(Node& n, bool root = true) {
  if (!n.active_self() || (!root && sorts_apart(n))) return nullptr;
  // A rotated node is painted through a layer, so it cannot stand in for clearing the screen; the
  // search ends without a graphic.
  if (auto* rt = n.get_component<RectTransform>(); rt && rt->rotated()) return nullptr;
  if (auto* g = n.get_component<Graphic>(); g && g->is_active_and_enabled()) return g;
  if (auto* cg = n.get_component<CanvasGroup>(); cg && cg->enabled() && cg->alpha < 1) return nullptr;
  for (Node* c : n.children())
    if (Graphic* g = first_graphic(*c, false)) return g;
  return nullptr;
}
}  // namespace

void Screen::draw_canvas(Canvas& c, render::Painter& p, DrawContext& ctx) {
  Node& n = c.node();
  if (!n.active_in_hierarchy()) return;
  // A nested canvas is faded and blocked by the canvas groups above it, and turned with the
  // rotated nodes above it.
  ctx.alpha = 1;
  bool blocks = true;
  std::vector<const RectTransform*> turned;
  // Walks from the nearest ancestor to the farthest, so the back of `turned` is the outermost
  // rotation.
  for (Node* a = n.parent(); a; a = a->parent()) {
    if (auto* g = a->get_component<CanvasGroup>(); g && g->enabled()) {
      ctx.alpha *= g->alpha;
      blocks = blocks && g->blocks_raycasts;
    }
    if (auto* rt = a->get_component<RectTransform>(); rt && rt->rotated()) turned.push_back(rt);
  }
  drawing_ = &n;
  // Calls itself once per turned ancestor, outermost first. With B inside A, both turned, it opens
  // A's layer, B's layer inside that, and then draws the canvas. Each step takes its ancestor off
  // the list, so `inner` can be started only once.
  std::function<void(render::Painter&, DrawContext&)> inner = [&](render::Painter& lp, DrawContext& lctx) {
    if (turned.empty()) return draw_node(n, lp, lctx, blocks);
    const RectTransform* outer = turned.back();
    turned.pop_back();
    draw_layer(*outer, nullptr, lp, lctx, inner);
  };
  inner(p, ctx);
  drawing_ = nullptr;
}

void Screen::draw() {
  const auto roots = root_canvases();
  for (Canvas* c : roots) layout_canvas(*c);
  bool relayout = false;
  // The |= does not stop at the first true, so every listener hears of the layout. A second layout
  // follows at most once, and the listeners are not asked again after it.
  for (LayoutListener* l : engine_.scene_manager().find_components<LayoutListener>()) relayout |= l->after_layout();
  if (relayout)
    for (Canvas* c : roots) layout_canvas(*c);
  auto canvases = drawing_order();
  // Clearing 8 MB is a good part of a frame: skip it when an opaque full-screen background is
  // the first thing drawn and no world layer sits under it.
  bool covered = false;
  if (!canvases.empty() && engine_.scene_manager().find_components<WorldRenderer>().empty())
    if (Graphic* g = first_graphic(canvases.front()->node()); g && g->rect_transform())
      covered =
          g->covers_opaquely(*g->rect_transform(), {0, 0, static_cast<float>(width_), static_cast<float>(height_)});
  // The describing pass appends to these lists, so they must be emptied first; the painting pass
  // then reads local_bounds_.
  hits_.clear();
  layers_.clear();
  drawn_.clear();
  local_bounds_.clear();
  {
    render::Painter describer(frame_);
    DrawContext ctx{describer, *services_, 1};
    describing_ = true;
    for (Canvas* c : canvases) draw_canvas(*c, describer, ctx);
    describing_ = false;
  }
  // The world layer is not described: while there is one, every frame is painted whole.
  const bool world = !engine_.scene_manager().find_components<WorldRenderer>().empty();
  // A new clear_color is no entry in the list, so it is compared separately and forces a whole
  // repaint.
  repainted_ = changed_regions(repaint_all_ || world || !(clear_color == painted_clear_color_));
  for (const render::RectI& region : repainted_) {
    render::Painter painter(frame_);
    DrawContext ctx{painter, *services_, 1};
    // frame_ still holds the last picture, and the clip keeps everything outside the region as it
    // was.
    painter.push_clip(region.to_f());
    if (!covered) painter.clear(clear_color);
    draw_world(engine_, ctx, static_cast<float>(width_), static_cast<float>(height_));
    for (Canvas* c : canvases) draw_canvas(*c, painter, ctx);
  }
  // This frame's list becomes the one the next frame is compared with; the older one, now in
  // drawn_, is emptied at the next draw.
  previous_drawn_.swap(drawn_);
  repaint_all_ = false;
  painted_clear_color_ = clear_color;
  ++frames_;
}

std::vector<Node*> Screen::raycast_all(Vec2 p) const {
  std::vector<Node*> out;
  // Walked backwards because hits are stored in drawing order, so the topmost comes first.
  // Graphics may have been destroyed or switched off since the draw, hence the weak reference and
  // the fresh checks. A node with two hit graphics can appear twice.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    Graphic* g = it->graphic.get();
    if (!g || !g->is_active_and_enabled() || !g->raycast_target) continue;
    Vec2 q;
    if (layer_shows(it->layer, p, q) && it->rect.contains(q) && it->clip.contains(q)) out.push_back(&g->node());
  }
  return out;
}

Node* Screen::raycast(Vec2 p) const {
  auto all = raycast_all(p);
  return all.empty() ? nullptr : all.front();
}

// Empty both when nothing has the focus and when the focused component is not a Focusable.
render::RectF Screen::text_input_rect() const {
  auto* f = dynamic_cast<Focusable*>(focus_.get());
  return f ? f->caret_rect() : render::RectF{};
}

void Screen::set_focus(Component* c) {
  Component* old = focus_.get();
  if (old == c) return;
  // The focus changes before the old field is told, so on_focus_lost() already sees the new one
  // through focus().
  focus_ = Weak<Component>(c);
  if (auto* f = dynamic_cast<Focusable*>(old)) f->on_focus_lost();
}

void Screen::dispatch_pointer_events() {
  for (const input::Pointer& p : input_.pointers()) handle_pointer(p);
  // Pointers that went away (a finger lifted and dropped from the list) forget their state.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool present = false;
    for (const input::Pointer& p : input_.pointers()) present |= p.id == it->first;
    // A state still marked down is kept even when its pointer is missing from the list.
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
// `from` itself counts as part of its chain, and a null `from` gives false.
bool chain_contains(Node* from, Node* target) {
  for (Node* n = from; n; n = n->parent())
    if (n == target) return true;
  return false;
}
}  // namespace

// Hover, press, move and release are handled in this order in one call, so a pointer pressed and
// released within the same frame still gets its down, up and click.
void Screen::handle_pointer(const input::Pointer& ptr) {
  PointerState& st = pointers_[ptr.id];
  Node* hit = raycast(ptr.position);
  PointerEvent e;
  e.pointer_id = ptr.id;
  e.position = ptr.position;
  e.delta = ptr.position - st.last_pos;
  e.target = hit;
  e.press_target = st.pressed.get();
  e.press_position = st.press_pos;
  e.dragging = st.dragging;
  e.click_count = st.click_count;

  // Enter / exit as the pointer moves between nodes (the mouse hovers; a finger only while down).
  Node* hovered = st.hovered.get();
  if (hovered != hit) {
    // No exit is sent while the new hit still lies under the handler's node, so moving from a
    // button onto its own label does not leave the button. Enter mirrors this with the old node.
    if (auto* h = find_handler<PointerExitHandler>(hovered);
        h && !chain_contains(hit, &dynamic_cast<Component*>(h)->node()))
      h->on_pointer_exit(e);
    if (auto* h = find_handler<PointerEnterHandler>(hit);
        h && !chain_contains(hovered, &dynamic_cast<Component*>(h)->node()))
      h->on_pointer_enter(e);
    st.hovered = Weak<Node>(hit);
  }

  if (ptr.pressed) {
    st.down = true;
    st.press_pos = ptr.position;
    st.pressed = Weak<Node>(hit);
    st.dragging = false;
    e.press_target = hit;
    e.press_position = ptr.position;
    double now = engine_.time().unscaled_time();
    // A press less than 0.35 after the last completed click continues the count: after a click at
    // 1.00, a press at 1.20 counts 2, while one at 1.40 starts again at 1.
    st.click_count = now - st.last_click_time < 0.35 ? st.click_count + 1 : 1;
    e.click_count = st.click_count;
    Component* owner = nullptr;
    // The down, click and drag handlers are looked up separately and may be different ancestors:
    // for a button in a draggable list, the press can go to the button and the drag to the list.
    auto* down = find_handler<PointerDownHandler>(hit, &owner);
    st.down_handler = Weak<Component>(down ? owner : nullptr);
    if (down) down->on_pointer_down(e);
    auto* click = find_handler<PointerClickHandler>(hit, &owner);
    st.click_handler = Weak<Component>(click ? owner : nullptr);
    st.eligible_for_click = click != nullptr;
    auto* drag = find_handler<DragHandler>(hit, &owner);
    st.drag_handler = Weak<Component>(drag ? owner : nullptr);
    // Pressing anywhere outside the focused field takes the focus away from it.
    if (Component* f = focus_.get(); f && !chain_contains(hit, &f->node())) set_focus(nullptr);
  }

  if (st.down && ptr.held && !ptr.pressed) {
    Vec2 moved = ptr.position - st.press_pos;
    Component* drag = st.drag_handler.get();
    // Measured in a straight line from the press: with a threshold of 12, a move of (9, 8) is
    // about 12.04 long and starts a drag, while (8, 8) at about 11.3 does not. From then on the
    // press can no longer become a click.
    if (!st.dragging && drag && moved.length() >= drag_threshold) {
      st.dragging = true;
      st.eligible_for_click = false;
      e.dragging = true;
      for_each_drag_handler(drag->node(), [&e](DragHandler& h) { h.on_begin_drag(e); });
      // A press that became a drag is no press for the button under it any more.
      if (auto* up = dynamic_cast<PointerUpHandler*>(st.down_handler.get())) up->on_pointer_up(e);
      st.down_handler.reset();
      // The move that started the drag is its first step too: the content follows at once.
      for_each_drag_handler(drag->node(), [&e](DragHandler& h) { h.on_drag(e); });
    } else if (st.dragging && drag && !(e.delta == Vec2{0, 0})) {
      // Later steps are sent only when the pointer moved since the last call; a still finger
      // causes no drag events.
      for_each_drag_handler(drag->node(), [&e](DragHandler& h) { h.on_drag(e); });
    }
  }

  // A release without a press seen before it is ignored.
  if (ptr.released && st.down) {
    st.down = false;
    if (auto* up = dynamic_cast<PointerUpHandler*>(st.down_handler.get())) up->on_pointer_up(e);
    Component* click_owner = st.click_handler.get();
    // A click needs the release to land on the click handler's node or below it, and no drag in
    // between. Sliding off a button and letting go sends it the up but no click.
    if (st.eligible_for_click && click_owner && chain_contains(hit, &click_owner->node())) {
      st.last_click_time = engine_.time().unscaled_time();
      if (auto* click = dynamic_cast<PointerClickHandler*>(click_owner)) click->on_pointer_click(e);
    }
    if (st.dragging)
      if (Component* drag = st.drag_handler.get()) {
        e.dragging = false;
        for_each_drag_handler(drag->node(), [&e](DragHandler& h) { h.on_end_drag(e); });
      }
    st.dragging = false;
    st.down_handler.reset();
    st.click_handler.reset();
    st.drag_handler.reset();
    // A finger that lifted hovers nothing.
    if (ptr.id != input::kMousePointer) {
      if (auto* h = find_handler<PointerExitHandler>(hit)) h->on_pointer_exit(e);
      st.hovered.reset();
    }
  }
  // Stored last, because the delta at the top of the next call is taken from it.
  st.last_pos = ptr.position;
}

}  // namespace engine::ui
