/*
 * Raises a flag after the base scroll view handles a drag's start and lowers it after the end.
 */
#include "ui/menu/MyScrollView.h"

namespace Kavlo::Controllers {

void MyScrollView::on_begin_drag(engine::ui::PointerEvent& e) {
  ScrollRect::on_begin_drag(e);
  _Dragging = true;
}

void MyScrollView::on_end_drag(engine::ui::PointerEvent& e) {
  ScrollRect::on_end_drag(e);
  _Dragging = false;
}

}  // namespace Kavlo::Controllers
