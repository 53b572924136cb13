#pragma once
// Buttons, toggles and drop-downs: selectables that tint a target graphic by state
// (normal, pressed, disabled) and raise their events on a click.
#include <string>
#include <vector>

#include "base/signal.h"
#include "engine/core/scene_event.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine::ui {

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  bool interactable = true;
  Graphic* target_graphic = nullptr;  // default: the node's own graphic
  Color normal_color = Color::white();
  Color pressed_color{0.78f, 0.78f, 0.78f, 1};
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
  float pressed_scale = 0.96f;  // a pressed button sinks a little, as phones' buttons do

  // Interactable, and no canvas group above it says otherwise.
  bool is_interactable() const;
  bool is_pressed() const { return pressed_; }

  void on_pointer_down(PointerEvent& e) override;
  void on_pointer_up(PointerEvent& e) override;
  void on_pointer_enter(PointerEvent&) override {}
  void on_pointer_exit(PointerEvent&) override {}
  void late_update() override;
  void on_disable() override;
  static void reflect(Reflection<Selectable>& r);

 private:
  bool pressed_ = false;
  bool scaled_ = false;
};

class Button : public Selectable, public PointerClickHandler {
 public:
  // Listeners may be added and cleared at any time (a dialog re-wires its buttons).
  base::Signal<> on_click;
  // What the prefab binds to the click ("on_click": [{"node": …, "component": …, "method": …}]),
  // called after the code listeners.
  SceneEvent on_click_in_scene;
  void on_pointer_click(PointerEvent& e) override;
  // What a tap does, for code and tests that press it directly.
  void press();
  static void reflect(Reflection<Button>& r);
};

class Toggle : public Selectable, public PointerClickHandler {
 public:
  Graphic* graphic = nullptr;  // the check mark, shown while on
  base::Signal<bool> on_value_changed;
  bool is_on() const { return on_; }
  void set_is_on(bool on, bool notify = true);
  void on_pointer_click(PointerEvent& e) override;
  void late_update() override;
  static void reflect(Reflection<Toggle>& r);

 private:
  bool on_ = false;
};

// A closed box showing the selected option; a tap opens the option list over everything,
// a tap on an option selects it, a tap elsewhere closes the list.
class Dropdown : public Selectable, public PointerClickHandler {
 public:
  std::vector<std::string> options;
  Text* caption_text = nullptr;
  base::Signal<int> on_value_changed;
  float item_height = 110;
  Color list_color = Color::white();
  Color item_text_color{0.15f, 0.13f, 0.25f, 1};
  Color selected_item_color{0.93f, 0.9f, 1.f, 1};

  int value() const { return value_; }
  void set_value(int v, bool notify = true);
  void show();
  void hide();
  bool is_expanded() const { return list_.get() != nullptr; }
  void on_pointer_click(PointerEvent& e) override;
  void start() override { refresh_caption(); }
  void on_destroy() override { hide(); }
  void refresh_caption();
  static void reflect(Reflection<Dropdown>& r);

 private:
  int value_ = 0;
  Weak<Node> list_;
};

}  // namespace engine::ui
