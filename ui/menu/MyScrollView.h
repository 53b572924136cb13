#pragma once
// A scroll view that says whether a finger is dragging it, for lists whose cells must not react
// to a tap that was the end of a scroll.
#include "engine/core/reflection.h"
#include "engine/ui/scroll_rect.h"

namespace Kavlo::Controllers {

class MyScrollView : public engine::ui::ScrollRect {
 public:
  bool Dragging() const { return _Dragging; }

  void on_begin_drag(engine::ui::PointerEvent& e) override;
  void on_end_drag(engine::ui::PointerEvent& e) override;

  static void reflect(engine::Reflection<MyScrollView>& r) { r.inherit<engine::ui::ScrollRect>(); }

 private:
  bool _Dragging = false;
};

}  // namespace Kavlo::Controllers
