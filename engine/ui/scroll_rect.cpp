/*
 * Moves a content rect inside a viewport in response to drags, wheel steps and its own motion
 * between frames. bounds() measures both rects in the viewport's space, and offset_to_bounds()
 * turns that into the shift that brings the content back, which the handlers apply according to
 * the movement type. During a drag the pointer handlers place the content and late_update()
 * derives velocity_ from its movement; after release late_update() spends that velocity on
 * coasting or on the spring. on_drag() relies on the start points saved by on_begin_drag(), and
 * on_value_changed is raised from late_update().
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine::ui {
namespace {
// How far an over-pulled view follows the finger: less and less the further it goes.
float rubber(float over, float view_size) {
  // A view without size has no room to stretch into, and dividing by it would fail. Otherwise the
  // result stays below view_size: 100 over in a view of 400 gives (1 - 1 / 1.1375) * 400, about
  // 48.
  if (view_size <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / view_size + 1)) * view_size * (over < 0 ? -1.f : 1.f);
}

// Critically damped spring towards the target (as a camera follows).
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2 / smooth_time, x = omega * dt;
  // Approximates exp(-x), so a long frame damps more instead of overshooting wildly. From 100
  // units away at rest, with smooth_time 0.1 and dt 0.02, x is 0.4, e about 0.67 and the remaining
  // distance about 94.
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step has reached or passed the target, from either side. Snapping there and
  // dropping the velocity keeps the spring from swinging around it.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}
}  // namespace

RectTransform* ScrollRect::view() const { return viewport ? viewport : get_component<RectTransform>(); }

ScrollRect::Bounds ScrollRect::bounds() const {
  Bounds b{};
  RectTransform* v = view();
  if (!content || !v) return b;
  // The local origin lies at the pivot, so a view 400 high with pivot.y 1 spans -400 to 0.
  b.view_min = {-v->pivot.x * v->size().x, -v->pivot.y * v->size().y};
  b.view_max = b.view_min + v->size();
  // The content's rect in the viewport's space (content is the viewport's child).
  Vec2 pos = content->local_position_now();
  Vec2 scale = content->transform().local_scale();
  Vec2 size{content->size().x * scale.x, content->size().y * scale.y};
  b.content_min = {pos.x - content->pivot.x * size.x, pos.y - content->pivot.y * size.y};
  b.content_max = b.content_min + size;
  return b;
}

Vec2 ScrollRect::offset_to_bounds(const Bounds& b) const {
  Vec2 off{0, 0};
  auto axis = [](float cmin, float cmax, float vmin, float vmax) {
    float csize = cmax - cmin, vsize = vmax - vmin;
    if (csize <= vsize) return vmax - cmax;  // short content rests at the top (right)
    // A view of -400 to 0 with content from -900 to -50 shows a gap of 50 at the top, so the
    // offset is +50.
    if (cmax < vmax) return vmax - cmax;
    if (cmin > vmin) return vmin - cmin;
    return 0.f;
  };
  // The horizontal axis has its own cases because short content rests at the left edge there, not
  // at the high end.
  if (horizontal) {
    float csize = b.content_max.x - b.content_min.x, vsize = b.view_max.x - b.view_min.x;
    if (csize <= vsize)
      off.x = b.view_min.x - b.content_min.x;
    else if (b.content_min.x > b.view_min.x)
      off.x = b.view_min.x - b.content_min.x;
    else if (b.content_max.x < b.view_max.x)
      off.x = b.view_max.x - b.content_max.x;
  }
  if (vertical) off.y = axis(b.content_min.y, b.content_max.y, b.view_min.y, b.view_max.y);
  return off;
}

void ScrollRect::move_content(Vec2 delta) {
  if (!content) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  content->set_anchored_position(content->anchored_position() + delta);
}

float ScrollRect::content_extent() const {
  Bounds b = bounds();
  return vertical ? b.content_max.y - b.content_min.y : b.content_max.x - b.content_min.x;
}

float ScrollRect::viewport_extent() const {
  Bounds b = bounds();
  return vertical ? b.view_max.y - b.view_min.y : b.view_max.x - b.view_min.x;
}

// Normalized position along one axis (0: x, 1: y): 0 when the content shows its low end.
float ScrollRect::normalized(int axis) const {
  Bounds b = bounds();
  auto get = [axis](Vec2 v) { return axis == 0 ? v.x : v.y; };
  float range = (get(b.content_max) - get(b.content_min)) - (get(b.view_max) - get(b.view_min));
  // Content that fits has no range to divide by, so the answer is one of the two ends.
  if (range <= 0) return get(b.view_min) > get(b.content_min) ? 1.f : 0.f;
  return (get(b.view_min) - get(b.content_min)) / range;
}

void ScrollRect::set_normalized(int axis, float v) {
  Bounds b = bounds();
  auto get = [axis](Vec2 p) { return axis == 0 ? p.x : p.y; };
  float range = (get(b.content_max) - get(b.content_min)) - (get(b.view_max) - get(b.view_min));
  if (range <= 0 || !content) return;
  // Inverts normalized(): with view_min -400, range 600 and content_min -1000, v = 0.5 shifts by
  // 300, and (-400 + 700) / 600 is 0.5 again. v is not clamped, so values outside 0 to 1 place the
  // content past an edge.
  float shift = get(b.view_min) - v * range - get(b.content_min);
  content->set_anchored_position(content->anchored_position() + (axis == 0 ? Vec2{shift, 0} : Vec2{0, shift}));
}

float ScrollRect::vertical_normalized_position() const { return normalized(1); }
void ScrollRect::set_vertical_normalized_position(float v) { set_normalized(1, v); }
float ScrollRect::horizontal_normalized_position() const { return normalized(0); }
void ScrollRect::set_horizontal_normalized_position(float v) { set_normalized(0, v); }

float ScrollRect::scroll_offset() const {
  Bounds b = bounds();
  // When both axes are enabled the vertical one counts, as in the extent methods.
  return vertical ? b.content_max.y - b.view_max.y : b.view_min.x - b.content_min.x;
}

void ScrollRect::set_scroll_offset(float offset) {
  if (!content) return;
  // Works by difference from the current offset. Scrolling down moves the content up (+y), while
  // scrolling right moves it left (-x), hence the opposite signs below.
  float now = scroll_offset();
  if (vertical)
    content->set_anchored_position(content->anchored_position() + Vec2{0, offset - now});
  else
    content->set_anchored_position(content->anchored_position() - Vec2{offset - now, 0});
}

void ScrollRect::on_pointer_down(PointerEvent&) { velocity_ = {0, 0}; }

void ScrollRect::on_begin_drag(PointerEvent& e) {
  if (!content) return;
  dragging_ = true;
  velocity_ = {0, 0};
  drag_start_content_ = content->anchored_position();
  drag_start_pointer_ = e.press_position;  // the content follows the finger from where it went down
}

void ScrollRect::on_drag(PointerEvent& e) {
  if (!dragging_ || !content) return;
  RectTransform* v = view();
  // The finger's way in the view's own space (canvas units, y up, turned with the view).
  Vec2 d = v ? v->screen_to_local(e.position) - v->screen_to_local(drag_start_pointer_)
             : Vec2{e.position.x - drag_start_pointer_.x, drag_start_pointer_.y - e.position.y};
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  // Placed from the saved start, not from the last position, so the edge correction below is
  // computed afresh and does not build up from event to event.
  content->set_anchored_position(drag_start_content_ + d);
  if (movement_type == MovementType::Elastic) {
    Bounds b = bounds();
    Vec2 off = offset_to_bounds(b);
    Vec2 view_size = b.view_max - b.view_min;
    Vec2 fix{0, 0};
    // off would bring the content fully back; taking the rubber part away leaves that much
    // overshoot visible. With off 100 in a view of 400 the fix is about 52, so the content stays
    // about 48 out.
    if (off.x != 0) fix.x = off.x - rubber(off.x, view_size.x);
    if (off.y != 0) fix.y = off.y - rubber(off.y, view_size.y);
    content->set_anchored_position(content->anchored_position() + fix);
  } else if (movement_type == MovementType::Clamped) {
    move_content(offset_to_bounds(bounds()));
  }
}

void ScrollRect::on_end_drag(PointerEvent&) { dragging_ = false; }

void ScrollRect::on_scroll(PointerEvent&, float amount) {
  move_content({0, -amount * scroll_sensitivity});
  // Elastic views are held at the edge here too, so a wheel step does not start the spring.
  if (movement_type != MovementType::Unrestricted) move_content(offset_to_bounds(bounds()));
}

void ScrollRect::late_update() {
  // Nothing to keep in bounds before the first layout has measured the content.
  if (!content || !content->laid_out() || !view() || !view()->laid_out()) return;
  float dt = delta_time();
  Vec2 pos = content->anchored_position();
  if (!dragging_ && dt > 0) {
    Bounds b = bounds();
    Vec2 off = offset_to_bounds(b);
    Vec2 p = pos;
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis == 0 ? velocity_.x : velocity_.y;
      float& c = axis == 0 ? p.x : p.y;
      float o = axis == 0 ? off.x : off.y;
      bool enabled = axis == 0 ? horizontal : vertical;
      if (!enabled) {
        v = 0;
        continue;
      }
      if (movement_type == MovementType::Elastic && o != 0) {
        // The spring shares velocity_ with coasting, so content flung past an edge carries its
        // speed into the spring before it returns.
        c = smooth_damp(c, c + o, v, elasticity, dt);
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, a
        // speed of 1000 falls to about 367 after half a second and to 135 after a full one.
        v *= std::pow(deceleration_rate, dt);
        if (std::fabs(v) < 1) v = 0;
        c += v * dt;
      } else {
        v = 0;
      }
    }
    content->set_anchored_position(p);
    if (movement_type == MovementType::Clamped) move_content(offset_to_bounds(bounds()));
  }
  if (dragging_ && inertia && dt > 0 && has_prev_) {
    // Blends towards the latest speed to even out jerky pointer events. Moving 12 units in 0.02 s
    // is 600 per second, and a blend of 0.2 takes the velocity from 0 to 120.
    Vec2 now = (pos - prev_position_) * (1 / dt);
    velocity_ = Vec2::lerp_unclamped(velocity_, now, std::min(1.f, dt * 10));
  }
  Vec2 after = content->anchored_position();
  // Compares with the previous frame, so moves made by drags, the wheel or the setters are
  // reported here too, at most once per update. after is read before the signal, so a listener
  // that moves the content causes another report next frame.
  if (!has_prev_ || !(after == prev_position_))
    on_value_changed.emit({horizontal_normalized_position(), vertical_normalized_position()});
  prev_position_ = after;
  has_prev_ = true;
}

void ScrollRect::reflect(Reflection<ScrollRect>& r) {
  r.field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("movement_type", &ScrollRect::movement_type)
      .field("elasticity", &ScrollRect::elasticity)
      .field("inertia", &ScrollRect::inertia)
      .field("deceleration_rate", &ScrollRect::deceleration_rate);
}

}  // namespace engine::ui
