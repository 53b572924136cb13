/*
 * Connects the UI classes to the prefab loader. register_ui_components() binds class names to
 * component types and the keys "rect" and "stretch" to reader functions. Those readers check their
 * lists through numbers(), get the node's transform from rect_transform_of() and write the
 * placement into it. Prefabs can use these names and keys once the registration has run.
 */
#include "engine/ui/ui_components.h"

#include <array>
#include <string>

#include "engine/core/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particles.h"
#include "engine/ui/widgets.h"
#include "engine/ui/world.h"

namespace engine::ui {
namespace {

// N numbers from a list, or PrefabError saying what the key wants.
template <std::size_t N>
std::array<float, N> numbers(const PrefabValue& value, const char* wanted) {
  // The length must match exactly, so a list with extra numbers is refused as well as a short one,
  // and the error shows the value received.
  if (!value.is_array() || value.size() != N)
    throw PrefabError(std::string("expected ") + wanted + ", got " + value.dump());
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<float>(value.at(i).as_number());
  return out;
}

RectTransform& rect_transform_of(Node& node) {
  // Reuses a transform the node already has, so a placement key does not add a second one.
  auto* rt = node.get_component<RectTransform>();
  return rt ? *rt : node.add_component<RectTransform>();
}

void read_rect(Node& node, const PrefabValue& value, PrefabReader&) {
  const auto [x, y, w, h] = numbers<4>(value, "\"rect\": [x, y, w, h]");
  RectTransform& rt = rect_transform_of(node);
  // Both anchors sit on the parent's top-left corner (y runs up, so the top is 1), which makes
  // size_delta the full size.
  rt.anchor_min = rt.anchor_max = {0, 1};
  rt.pivot = {0.5f, 0.5f};
  rt.size_delta = {w, h};
  // The pivot is the centre, so the position is that of the centre, with y negated. [100, 40, 200,
  // 80] gives (200, -80).
  rt.set_anchored_position({x + w / 2, -(y + h / 2)});
}

void read_stretch(Node& node, const PrefabValue& value, PrefabReader&) {
  // Tested before numbers<4>, which would refuse an empty list.
  if (value.is_array() && value.size() == 0) {
    rect_transform_of(node).stretch();
    return;
  }
  // The order is left, bottom, right, top, unlike the left, top, right, bottom of a sprite's
  // border file.
  const auto [left, bottom, right, top] = numbers<4>(value, "\"stretch\": [] or [left, bottom, right, top]");
  rect_transform_of(node).stretch(left, bottom, right, top);
}

}  // namespace

void register_ui_components() {
  // The strings are what prefabs refer to, so renaming one breaks the prefabs that use it, even if
  // the class keeps its name.
  register_component<RectTransform>("RectTransform");
  register_component<Canvas>("Canvas");
  register_component<CanvasScaler>("CanvasScaler");
  register_component<CanvasGroup>("CanvasGroup");
  register_component<Mask>("Mask");
  register_component<Image>("Image");
  register_component<RawImage>("RawImage");
  register_component<Panel>("Panel");
  register_component<Text>("Text");
  register_component<Button>("Button");
  register_component<Toggle>("Toggle");
  register_component<Dropdown>("Dropdown");
  register_component<InputField>("InputField");
  register_component<ScrollRect>("ScrollRect");
  register_component<RecyclingList>("RecyclingList");
  register_component<LayoutElement>("LayoutElement");
  register_component<VerticalLayoutGroup>("VerticalLayoutGroup");
  register_component<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  register_component<GridLayoutGroup>("GridLayoutGroup");
  register_component<ContentSizeFitter>("ContentSizeFitter");
  register_component<Camera2D>("Camera2D");
  register_component<UiParticleSystem>("UiParticleSystem");
  Prefab::register_node_key("rect", read_rect);
  Prefab::register_node_key("stretch", read_stretch);
}

}  // namespace engine::ui
