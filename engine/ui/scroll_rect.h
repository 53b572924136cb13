#pragma once
// A scroll view: dragging moves the content inside the viewport, it keeps moving with inertia
// after release and springs back when pulled past an edge (elastic), or stops at the edges
// (clamped).
#include "base/signal.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public DragHandler, public ScrollHandler, public PointerDownHandler {
 public:
  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  // default: this node's rect
  bool horizontal = false, vertical = true;
  MovementType movement_type = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds the spring takes to come back
  bool inertia = true;
  float deceleration_rate = 0.135f;     // velocity kept after one second
  float scroll_sensitivity = 60;        // canvas units per wheel step
  base::Signal<Vec2> on_value_changed;  // normalized position

  Vec2 velocity() const { return velocity_; }
  void set_velocity(Vec2 v) { velocity_ = v; }
  void stop_movement() { velocity_ = {0, 0}; }
  bool is_dragging() const { return dragging_; }

  // 0 = bottom (left), 1 = top (right), as a scroll bar shows it.
  float vertical_normalized_position() const;
  void set_vertical_normalized_position(float v);
  float horizontal_normalized_position() const;
  void set_horizontal_normalized_position(float v);
  // Distance scrolled from the top (vertical) or the left (horizontal), canvas units.
  float scroll_offset() const;
  void set_scroll_offset(float offset);
  // Size of the content and of the viewport along the scroll axis.
  float content_extent() const;
  float viewport_extent() const;

  void on_pointer_down(PointerEvent& e) override;
  void on_begin_drag(PointerEvent& e) override;
  void on_drag(PointerEvent& e) override;
  void on_end_drag(PointerEvent& e) override;
  void on_scroll(PointerEvent& e, float amount) override;
  void late_update() override;
  static void reflect(Reflection<ScrollRect>& r);

 private:
  struct Bounds {
    Vec2 content_min, content_max, view_min, view_max;
  };
  RectTransform* view() const;
  Bounds bounds() const;
  Vec2 offset_to_bounds(const Bounds& b) const;
  float normalized(int axis) const;
  void set_normalized(int axis, float v);  // how far the content must move to be in bounds
  void move_content(Vec2 delta);

  bool dragging_ = false;
  Vec2 velocity_{0, 0};
  Vec2 drag_start_content_, drag_start_pointer_;
  Vec2 prev_position_;
  bool has_prev_ = false;
};

}  // namespace engine::ui
