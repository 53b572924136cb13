/*
 * Turns pointer events into pressed, toggled or chosen state and shows that state on graphics.
 * Pointer down and up only record a flag, which late_update carries to tint and scale. Clicks must
 * pass is_interactable before they raise signals or open a list. The drop-down builds its option
 * list as a separate root node and keeps a weak handle to it, which also serves as its open flag.
 */
#include "engine/ui/widgets.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"

namespace engine::ui {

// The walk starts at the node itself and goes up to the root. One enabled group that is not
// interactable is enough to refuse, and a group nearer the node cannot override it.
bool Selectable::is_interactable() const {
  if (!interactable) return false;
  for (Node* n = &node(); n; n = n->parent())
    if (auto* g = n->get_component<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
  return true;
}

void Selectable::on_pointer_down(PointerEvent&) {
  if (is_interactable()) pressed_ = true;
}

void Selectable::on_pointer_up(PointerEvent&) { pressed_ = false; }

void Selectable::on_disable() { pressed_ = false; }

void Selectable::late_update() {
  Graphic* g = target_graphic ? target_graphic : get_component<Graphic>();
  if (g) g->tint = !is_interactable() ? disabled_color : pressed_ ? pressed_color : normal_color;
  // The press sink is undone exactly, so tweens of the scale are not disturbed.
  if (pressed_ != scaled_ && pressed_scale != 1) {
    Vec2 s = transform().local_scale();
    // scaled_ tells whether the sink is applied, so each change of pressed_ multiplies once: 1
    // sinks to 0.96, and 0.96 / 0.96 gives 1 again. pressed_scale must not be zero.
    float f = pressed_ ? pressed_scale : 1 / pressed_scale;
    transform().set_local_scale({s.x * f, s.y * f});
    scaled_ = pressed_;
  }
}

void Selectable::reflect(Reflection<Selectable>& r) {
  r.field("interactable", &Selectable::interactable)
      .field("target_graphic", &Selectable::target_graphic)
      .field("normal_color", &Selectable::normal_color)
      .field("pressed_color", &Selectable::pressed_color)
      .field("disabled_color", &Selectable::disabled_color)
      .field("pressed_scale", &Selectable::pressed_scale);
}

void Button::reflect(Reflection<Button>& r) { r.inherit<Selectable>().field("on_click", &Button::on_click_in_scene); }

void Toggle::reflect(Reflection<Toggle>& r) {
  // is_on is bound to the field itself, not to set_is_on, so a loaded value raises no
  // on_value_changed.
  r.inherit<Selectable>().field("graphic", &Toggle::graphic).field("is_on", &Toggle::on_);
}

void Dropdown::reflect(Reflection<Dropdown>& r) {
  r.inherit<Selectable>()
      .field("options", &Dropdown::options)
      .field("caption_text", &Dropdown::caption_text)
      .field("item_height", &Dropdown::item_height)
      .field("list_color", &Dropdown::list_color)
      .field("item_text_color", &Dropdown::item_text_color)
      .field("selected_item_color", &Dropdown::selected_item_color);
}

void Button::on_pointer_click(PointerEvent&) { press(); }

void Button::press() {
  if (!is_interactable() || !is_active_and_enabled()) return;
  on_click.emit();
  on_click_in_scene.invoke();
}

void Toggle::set_is_on(bool on, bool notify) {
  if (on == on_) return;
  on_ = on;
  if (notify) on_value_changed.emit(on_);
}

void Toggle::on_pointer_click(PointerEvent&) {
  if (is_interactable()) set_is_on(!on_);
}

void Toggle::late_update() {
  Selectable::late_update();
  if (graphic) graphic->color.a = on_ ? 1.f : 0.f;
}

// With three options, 7 becomes 2 and -1 becomes 0. Empty options are handled apart because
// std::clamp needs an upper bound not below the lower one. The caption is refreshed even when the
// index stays, since the option texts may have changed.
void Dropdown::set_value(int v, bool notify) {
  if (options.empty())
    v = 0;
  else
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  bool changed = v != value_;
  value_ = v;
  refresh_caption();
  if (changed && notify) on_value_changed.emit(value_);
}

void Dropdown::refresh_caption() {
  if (caption_text) caption_text->set_text(value_ < static_cast<int>(options.size()) ? options[value_] : std::string());
}

void Dropdown::on_pointer_click(PointerEvent&) {
  if (!is_interactable()) return;
  if (is_expanded())
    hide();
  else
    show();
}

void Dropdown::hide() {
  if (Node* l = list_.get()) l->destroy();
  // Dropping the handle makes is_expanded false at once, whenever the node itself goes.
  list_.reset();
}

void Dropdown::show() {
  if (is_expanded()) return;
  auto* rt = get_component<RectTransform>();
  Canvas* canvas = node().get_component_in_parent<Canvas>();
  if (!rt || !canvas) return;
  // The list lives on a canvas of its own above every other, so nothing covers it.
  Node& root = node().scene().create_node("Dropdown List");
  auto& c = root.add_component<Canvas>();
  c.sorting_order = 30000;
  auto& root_rt = root.add_component<RectTransform>();
  (void)root_rt;
  // The new canvas takes over the scaling settings of the old one, because the panel below is
  // placed in units of the old canvas's scale.
  if (auto* scaler = canvas->get_component<CanvasScaler>()) {
    auto& s = root.add_component<CanvasScaler>();
    s.reference_resolution = scaler->reference_resolution;
    s.match_width_or_height = scaler->match_width_or_height;
  }
  // A transparent blocker over the whole screen closes the list when tapped.
  Node& blocker = root.create_child("Blocker");
  blocker.add_component<RectTransform>().stretch();
  auto& shade = blocker.add_component<Image>();
  shade.color = {0, 0, 0, 0.25f};
  auto& close = blocker.add_component<Button>();
  close.pressed_scale = 1;
  close.on_click.connect([this] { hide(); });

  // The list opens below the box, at the box's place on the screen.
  const render::RectF box = rt->screen_bounds();
  float s = rt->canvas_scale();
  Node& panel = root.create_child("List");
  auto& prt = panel.add_component<RectTransform>();
  // The 24 is the group's top and bottom padding of 12 each: three options of 110 give 354.
  float h = item_height * static_cast<float>(options.size()) + 24;
  prt.anchor_min = prt.anchor_max = {0, 1};
  prt.pivot = {0, 1};
  prt.size_delta = {box.w / s, h};
  // Screen pixels are divided by the canvas scale, and y is negated because the anchor is the top
  // left corner. At scale 2, a box with x 100 and bottom 300 puts the list at (50, -158), 8 units
  // below it.
  prt.set_anchored_position({box.x / s, -(box.bottom() / s + 8)});
  auto& bg = panel.add_component<Panel>();
  bg.color = list_color;
  bg.corner_radius = 28;
  bg.shadow = 18;
  auto& group = panel.add_component<VerticalLayoutGroup>();
  group.padding = {12, 12, 12, 12};
  group.control_child_height = true;
  for (size_t i = 0; i < options.size(); ++i) {
    Node& item = panel.create_child("Item " + std::to_string(i));
    item.add_component<RectTransform>();
    item.add_component<LayoutElement>().preferred_height = item_height;
    auto& ibg = item.add_component<Panel>();
    ibg.corner_radius = 20;
    ibg.color = static_cast<int>(i) == value_ ? selected_item_color : Color{1, 1, 1, 0};
    auto& b = item.add_component<Button>();
    b.pressed_scale = 1;
    int index = static_cast<int>(i);
    b.on_click.connect([this, index] {
      // The value is set first, as hide destroys the list that holds this button and its handler.
      set_value(index);
      hide();
    });
    Node& label = item.create_child("Label");
    label.add_component<RectTransform>().stretch(36, 0, 36, 0);
    auto& t = label.add_component<Text>();
    t.set_text(options[i]);
    t.font_size = 40;
    t.color = item_text_color;
    t.wrap = false;
    t.auto_size = true;
  }
  list_ = Weak<Node>(&root);
}

}  // namespace engine::ui
