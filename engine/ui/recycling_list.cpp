/*
 * Shows a long list through a small set of cell views. reload_data asks the data source for each
 * cell's size and turns these into start offsets; refresh_visible then finds the index range in
 * the viewport, recycles views outside it and requests the missing ones. Views move between
 * active_, keyed by index, and pool_, keyed by identifier. The scroll position lives in the
 * content's anchored position, so late_update and after_layout compare it and the viewport size
 * with the last values seen to decide whether to refresh.
 */
#include "engine/ui/recycling_list.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/ui/layout.h"

namespace engine::ui {

ScrollRect& RecyclingList::scroller() {
  if (!scroll_rect) scroll_rect = get_component<ScrollRect>();
  if (!scroll_rect) throw std::logic_error("a recycling list needs a scroll view on its node");
  return *scroll_rect;
}

void RecyclingList::start() {
  if (!loaded_) reload_data();
}

// The view returned is not yet in active_; refresh_visible enters it there once the data source
// hands it over. A pooled view still holds its previous cell's contents, so the caller has to fill
// it again.
CellView& RecyclingList::get_cell_view(const CellView& prefab) {
  auto it = pool_.find(prefab.identifier);
  if (it != pool_.end()) {
    CellView* v = it->second;
    pool_.erase(it);
    v->node().set_active(true);
    return *v;
  }
  Node& parent = scroller().content->node();
  Node& copy = instantiate(prefab.node(), &parent);
  copy.set_active(true);
  ++created_;
  auto* view = copy.get_component<CellView>();
  if (!view) throw std::logic_error("cell prefab lost its CellView");
  return *view;
}

// This is the laid-out size, so it can be 0 before the first layout.
float RecyclingList::viewport_size() {
  ScrollRect& s = scroller();
  RectTransform* v = s.viewport ? s.viewport : s.get_component<RectTransform>();
  return v ? (s.vertical ? v->size().y : v->size().x) : 0;
}

float RecyclingList::scroll_size() const {
  // Being const, this can't look up the scroll view as scroller() does, and gives 0 until
  // scroll_rect is set.
  if (offsets_.empty() || !scroll_rect) return 0;
  float total = offsets_.back() + sizes_.back() + padding_bottom;
  RectTransform* v = scroll_rect->viewport ? scroll_rect->viewport : scroll_rect->get_component<RectTransform>();
  float view = v ? (scroll_rect->vertical ? v->size().y : v->size().x) : 0;
  return std::max(0.f, total - view);
}

// The list anchors its content at the viewport's start edge, so the content's anchored position
// is the scroll position; unlike the laid-out rectangles it is right before the first layout too.
float RecyclingList::scroll_position() const {
  if (!scroll_rect || !scroll_rect->content) return 0;
  Vec2 a = scroll_rect->content->anchored_position();
  return scroll_rect->vertical ? a.y : -a.x;
}

void RecyclingList::set_scroll_position(float p) {
  ScrollRect& s = scroller();
  if (s.content) {
    Vec2 a = s.content->anchored_position();
    // Content moves against the scroll direction: up, which is positive y, in a vertical list, and
    // left, which is negative x, in a horizontal one.
    s.content->set_anchored_position(s.vertical ? Vec2{a.x, p} : Vec2{-p, a.y});
  }
  s.stop_movement();
  refresh_visible();
}

void RecyclingList::resize_content() {
  ScrollRect& s = scroller();
  RectTransform* content = s.content;
  if (!content) return;
  float total = padding_top + padding_bottom;
  // Spacing lies only between cells, so the end is measured from the last cell rather than from a
  // running sum that includes a trailing gap.
  if (!sizes_.empty()) total = offsets_.back() + sizes_.back() + padding_bottom;
  if (s.vertical) {
    content->anchor_min = {0, 1};
    content->anchor_max = {1, 1};
    content->pivot = {0.5f, 1};
    content->size_delta = {0, total};
  } else {
    content->anchor_min = {0, 0};
    content->anchor_max = {0, 1};
    content->pivot = {0, 0.5f};
    content->size_delta = {total, 0};
  }
  // The scroll view reads sizes from the last layout; keep them current for this frame.
  Vec2 size = content->size();
  if (s.vertical)
    size.y = total;
  else
    size.x = total;
  RectTransformAccess::set_size(*content, size);
}

void RecyclingList::reload_data(float factor) {
  if (!data_source) return;
  loaded_ = true;
  for (auto it = active_.begin(); it != active_.end();) {
    int index = it->first;
    // Steps on before recycle erases the entry, which would invalidate an iterator still pointing
    // at it.
    ++it;
    recycle(index);
  }
  int n = std::max(0, data_source->number_of_cells(*this));
  sizes_.assign(static_cast<size_t>(n), 0);
  offsets_.assign(static_cast<size_t>(n), 0);
  float at = padding_top;
  for (int i = 0; i < n; ++i) {
    sizes_[i] = std::max(0.f, data_source->cell_size(*this, i));
    // With padding_top 10, spacing 5 and sizes 50 and 70, the offsets are 10 and 65.
    offsets_[i] = at;
    at += sizes_[i] + spacing;
  }
  resize_content();
  first_ = last_ = -1;
  last_position_ = -1;
  // Comes after resize_content and the new offsets, since scroll_size and the refresh it triggers
  // read them.
  set_scroll_position(std::clamp(factor, 0.f, 1.f) * scroll_size());
}

void RecyclingList::recycle(int index) {
  auto it = active_.find(index);
  if (it == active_.end()) return;
  CellView* v = it->second;
  // Removed before the callback runs, so cell_view_at already returns null for this index there,
  // while the node is still active.
  active_.erase(it);
  if (on_cell_recycled) on_cell_recycled(*v);
  v->node().set_active(false);
  pool_.emplace(v->identifier, v);
}

CellView* RecyclingList::cell_view_at(int index) const {
  auto it = active_.find(index);
  return it == active_.end() ? nullptr : it->second;
}

void RecyclingList::refresh_visible() {
  if (!data_source || sizes_.empty()) {
    first_ = last_ = -1;
    return;
  }
  // A list pulled back beyond its start is treated as being at the start.
  float pos = std::max(0.f, scroll_position());
  float view = viewport_size();
  // First cell whose end is past the top edge, last whose start is before the bottom edge.
  int n = static_cast<int>(sizes_.size());
  int lo = 0, hi = n - 1;
  // The binary search needs cell ends that don't decrease with the index. With ends at 60 and 135,
  // position 60 gives cell 1, as a cell ending exactly at the edge is out. Past the last end it
  // settles on the last cell.
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (offsets_[mid] + sizes_[mid] <= pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  int first = lo;
  // At least one cell is shown, even while the viewport size is 0; after_layout adds the others
  // once the size is known.
  int last = first;
  while (last + 1 < n && offsets_[last + 1] < pos + view) ++last;
  // Recycling comes before filling, so views that just left can be reused by the loop below
  // instead of being copied anew.
  for (auto it = active_.begin(); it != active_.end();) {
    int index = it->first;
    ++it;
    if (index < first || index > last) recycle(index);
  }
  ScrollRect& s = scroller();
  for (int i = first; i <= last; ++i) {
    // A cell that stays visible keeps its view and isn't filled again; reload_data recycles
    // everything first to force that.
    if (active_.count(i)) continue;
    CellView& v = data_source->cell_view(*this, i, i);
    v.data_index = i;
    v.cell_index = i;
    auto* rt = v.get_component<RectTransform>();
    if (rt) {
      if (s.vertical) {
        rt->anchor_min = {0, 1};
        rt->anchor_max = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->size_delta = {0, sizes_[i]};
        rt->set_anchored_position({0, -offsets_[i]});
      } else {
        rt->anchor_min = {0, 0};
        rt->anchor_max = {0, 1};
        rt->pivot = {0, 0.5f};
        rt->size_delta = {sizes_[i], 0};
        rt->set_anchored_position({offsets_[i], 0});
      }
    }
    v.refresh_cell_view();
    active_[i] = &v;
  }
  first_ = first;
  last_ = last;
  last_position_ = pos;
}

void RecyclingList::jump_to_data_index(int index, float scroller_offset, float cell_offset, bool use_spacing, Ease ease,
                                       float duration, std::function<void()> on_complete) {
  if (sizes_.empty()) {
    if (on_complete) on_complete();
    return;
  }
  index = std::clamp(index, 0, static_cast<int>(sizes_.size()) - 1);
  float cell_start = offsets_[index], cell_size = sizes_[index];
  if (use_spacing && index > 0) {
    // The gap before the cell belongs to it.
    cell_start -= spacing;
    cell_size += spacing;
  }
  // Start 500, size 100, viewport 300 and both offsets .5 give 500 - 150 + 50 = 400, which centres
  // the cell. The clamp then keeps cells near the ends from scrolling past the list.
  float target = cell_start - scroller_offset * viewport_size() + cell_offset * cell_size;
  target = std::clamp(target, 0.f, scroll_size());
  if (duration <= 0) {
    gliding_ = false;
    set_scroll_position(target);
    if (on_complete) on_complete();
    return;
  }
  // Replaces any glide still running, whose callback is then not called.
  gliding_ = true;
  glide_from_ = scroll_position();
  glide_to_ = target;
  glide_time_ = 0;
  glide_duration_ = duration;
  glide_ease_ = ease;
  glide_done_ = std::move(on_complete);
  scroller().stop_movement();
}

void RecyclingList::late_update() {
  // Covers a data source assigned after start().
  if (!loaded_ && data_source) reload_data();
  if (gliding_) {
    glide_time_ += delta_time();
    // The duration is above 0 here, because jump_to_data_index handles other values at once.
    float t = std::min(1.f, glide_time_ / glide_duration_);
    set_scroll_position(glide_from_ + (glide_to_ - glide_from_) * evaluate_ease(glide_ease_, t));
    if (t >= 1) {
      // The flag is cleared and the callback moved out before the call, so the callback can itself
      // start a new glide.
      gliding_ = false;
      if (auto done = std::move(glide_done_)) done();
    }
  }
  refresh_if_moved();
}

bool RecyclingList::after_layout() {
  if (!loaded_ && data_source) reload_data();
  return refresh_if_moved();
}

// Scrolled, or the viewport got its size (the first layout) or changed it.
bool RecyclingList::refresh_if_moved() {
  float view = viewport_size();
  if (scroll_position() == last_position_ && view == last_viewport_) return false;
  // Only the viewport size is stored here; refresh_visible records the position.
  last_viewport_ = view;
  refresh_visible();
  return true;
}

void RecyclingList::reflect(Reflection<RecyclingList>& r) {
  r.field("data_source", &RecyclingList::data_source)
      .field("scroll_rect", &RecyclingList::scroll_rect)
      .field("spacing", &RecyclingList::spacing)
      .field("padding_top", &RecyclingList::padding_top)
      .field("padding_bottom", &RecyclingList::padding_bottom);
}

}  // namespace engine::ui
