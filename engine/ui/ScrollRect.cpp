/*
 * Moves a content rectangle within a view by drag, wheel or code. Decisions come from the two
 * rectangles measured in the view's space, and the content's anchored position is what gets
 * written. Drag calls place the content directly, with resistance or a stop at the edges, while
 * late_update springs it back, lets it glide and measures the speed that a released drag hands
 * over. Changes are reported from late_update, after the movement.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine::ui {
namespace {
// How far an over-pulled view follows the finger: less and less the further it goes.
float rubber(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Pulling 100 past the edge of a view 1000 long gives about 52, and the result stays below the
  // view size however far the pull goes.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.f : 1.f);
}

// Critically damped spring towards the target (as a camera follows).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime, x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True once the step has passed the target, from either side; it then stops there instead of
  // swinging.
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
  b.viewMin = {-v->pivot.x * v->size().x, -v->pivot.y * v->size().y};
  b.viewMax = b.viewMin + v->size();
  // The content's rect in the viewport's space (content is the viewport's child).
  Vec2 pos = content->local_position_now();
  Vec2 scale = content->transform().local_scale();
  Vec2 size{content->size().x * scale.x, content->size().y * scale.y};
  b.contentMin = {pos.x - content->pivot.x * size.x, pos.y - content->pivot.y * size.y};
  b.contentMax = b.contentMin + size;
  return b;
}

// Returns the move that would bring the content back, zero on an axis that is in bounds or
// switched off. With the view's top at 200 and the top of a longer content at 150, y is 50.
Vec2 ScrollRect::offset_to_bounds(const Bounds& b) const {
  Vec2 off{0, 0};
  auto axis = [](float cmin, float cmax, float vmin, float vmax) {
    float csize = cmax - cmin, vsize = vmax - vmin;
    if (csize <= vsize) return vmax - cmax;  // short content rests at the top (right)
    if (cmax < vmax) return vmax - cmax;
    if (cmin > vmin) return vmin - cmin;
    return 0.f;
  };
  if (horizontal) {
    float csize = b.contentMax.x - b.contentMin.x, vsize = b.viewMax.x - b.viewMin.x;
    // Unlike axis(), which lines up the high ends, short content rests against the low end here,
    // the left.
    if (csize <= vsize) off.x = b.viewMin.x - b.contentMin.x;
    else if (b.contentMin.x > b.viewMin.x) off.x = b.viewMin.x - b.contentMin.x;
    else if (b.contentMax.x < b.viewMax.x) off.x = b.viewMax.x - b.contentMax.x;
  }
  if (vertical) off.y = axis(b.contentMin.y, b.contentMax.y, b.viewMin.y, b.viewMax.y);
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
  return vertical ? b.contentMax.y - b.contentMin.y : b.contentMax.x - b.contentMin.x;
}

float ScrollRect::viewport_extent() const {
  Bounds b = bounds();
  return vertical ? b.viewMax.y - b.viewMin.y : b.viewMax.x - b.viewMin.x;
}

// Normalized position along one axis (0: x, 1: y): 0 when the content shows its low end.
float ScrollRect::normalized(int axis) const {
  Bounds b = bounds();
  auto get = [axis](Vec2 v) { return axis == 0 ? v.x : v.y; };
  float range = (get(b.contentMax) - get(b.contentMin)) - (get(b.viewMax) - get(b.viewMin));
  if (range <= 0) return get(b.viewMin) > get(b.contentMin) ? 1.f : 0.f;
  // With content from -500 to 500 and a view from -200 to 200, the range is 600 and the result 300
  // / 600 = 0.5.
  return (get(b.viewMin) - get(b.contentMin)) / range;
}

void ScrollRect::set_normalized(int axis, float v) {
  Bounds b = bounds();
  auto get = [axis](Vec2 p) { return axis == 0 ? p.x : p.y; };
  float range = (get(b.contentMax) - get(b.contentMin)) - (get(b.viewMax) - get(b.viewMin));
  if (range <= 0 || !content) return;
  // Inverse of normalized(): the low end has to land at viewMin - v * range. For content from -500
  // to 500 in a view from -200 to 200, v 1 asks for -800, a shift of -300, which brings both tops
  // to 200.
  float shift = get(b.viewMin) - v * range - get(b.contentMin);
  content->set_anchored_position(content->anchored_position() + (axis == 0 ? Vec2{shift, 0} : Vec2{0, shift}));
}

float ScrollRect::vertical_normalized_position() const { return normalized(1); }
void ScrollRect::set_vertical_normalized_position(float v) { set_normalized(1, v); }
float ScrollRect::horizontal_normalized_position() const { return normalized(0); }
void ScrollRect::set_horizontal_normalized_position(float v) { set_normalized(0, v); }

float ScrollRect::scroll_offset() const {
  Bounds b = bounds();
  return vertical ? b.contentMax.y - b.viewMax.y : b.viewMin.x - b.contentMin.x;
}

void ScrollRect::set_scroll_offset(float offset) {
  if (!content) return;
  float now = scroll_offset();
  // Scrolling on moves the content up, but to the left when horizontal, hence the opposite sign
  // below. Nothing is clamped here.
  if (vertical) content->set_anchored_position(content->anchored_position() + Vec2{0, offset - now});
  else content->set_anchored_position(content->anchored_position() - Vec2{offset - now, 0});
}

void ScrollRect::on_pointer_down(PointerEvent&) { velocity_ = {0, 0}; }

void ScrollRect::on_begin_drag(PointerEvent& e) {
  if (!content) return;
  dragging_ = true;
  velocity_ = {0, 0};
  dragStartContent_ = content->anchored_position();
  dragStartPointer_ = e.press_position;  // the content follows the finger from where it went down
}

void ScrollRect::on_drag(PointerEvent& e) {
  if (!dragging_ || !content) return;
  RectTransform* v = view();
  // The finger's way in the view's own space (canvas units, y up, turned with the view).
  Vec2 d = v ? v->screen_to_local(e.position) - v->screen_to_local(dragStartPointer_)
             : Vec2{e.position.x - dragStartPointer_.x, dragStartPointer_.y - e.position.y};
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  // Computed from the drag's start each time, so the corrections below do not add up from one
  // event to the next.
  content->set_anchored_position(dragStartContent_ + d);
  if (movement_type == MovementType::Elastic) {
    Bounds b = bounds();
    Vec2 off = offset_to_bounds(b);
    Vec2 viewSize = b.viewMax - b.viewMin;
    Vec2 fix{0, 0};
    // Takes back only part of the overshoot: pulled 100 past the edge of a 1000 view, off is -100
    // and rubber about -52, so fix is -48 and 52 stay visible.
    if (off.x != 0) fix.x = off.x - rubber(off.x, viewSize.x);
    if (off.y != 0) fix.y = off.y - rubber(off.y, viewSize.y);
    content->set_anchored_position(content->anchored_position() + fix);
  } else if (movement_type == MovementType::Clamped) {
    move_content(offset_to_bounds(bounds()));
  }
}

void ScrollRect::on_end_drag(PointerEvent&) { dragging_ = false; }

void ScrollRect::on_scroll(PointerEvent&, float amount) {
  // y points up, so a positive amount moves the content down, towards its top.
  move_content({0, -amount * scroll_sensitivity});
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
      // The spring comes before inertia: out of bounds it takes over the current speed, so an
      // elastic view glides freely only while in bounds.
      if (movement_type == MovementType::Elastic && o != 0) {
        c = smoothDamp(c, c + o, v, elasticity, dt);
      } else if (inertia) {
        // The rate is what is left of the speed after one second, so the frame rate does not
        // matter: 0.25 leaves half after 0.5 s.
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
  if (dragging_ && inertia && dt > 0 && hasPrev_) {
    Vec2 now = (pos - prevPosition_) * (1 / dt);
    // Smooths the speed so one uneven frame does not decide the glide: at 0.02 s a fifth of the
    // new value is taken, from 0.1 s on all of it.
    velocity_ = Vec2::lerp_unclamped(velocity_, now, std::min(1.f, dt * 10));
  }
  Vec2 after = content->anchored_position();
  if (!hasPrev_ || !(after == prevPosition_)) on_value_changed.emit({horizontal_normalized_position(), vertical_normalized_position()});
  // The position was read before the emit, so a listener that moves the content causes another
  // event next time.
  prevPosition_ = after;
  hasPrev_ = true;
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
