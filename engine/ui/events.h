#pragma once
// Pointer events: what a handler receives and the interfaces components implement to receive it.
// Positions are screen pixels, y down.
#include "engine/core/math.h"

namespace engine {
class Node;
}

namespace engine::ui {

struct PointerEvent {
  int pointer_id = 0;
  Vec2 position, press_position, delta;
  Node* target = nullptr;        // the node hit
  Node* press_target = nullptr;  // the node that was hit when the pointer went down
  int click_count = 0;
  bool dragging = false;
  bool used = false;  // a handler may set it to stop the event going further
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(PointerEvent& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(PointerEvent& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(PointerEvent& e) = 0;
};
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void on_pointer_enter(PointerEvent& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void on_pointer_exit(PointerEvent& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_begin_drag(PointerEvent& e) = 0;
  virtual void on_drag(PointerEvent& e) = 0;
  virtual void on_end_drag(PointerEvent& e) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void on_scroll(PointerEvent& e, float amount) = 0;
};

}  // namespace engine::ui
