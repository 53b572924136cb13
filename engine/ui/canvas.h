#pragma once
// Canvases (roots of UI trees, drawn in sorting order over the world), the canvas scaler that
// fits the reference resolution to the screen, canvas groups and rectangular masks.
//
// A canvas on a node inside another canvas is drawn inline, in its parent's draw order, unless
// it overrides sorting: then it leaves its parent's order and takes its own place among all
// canvases by its sorting order (a drop-down list, a badge that must float above a later
// canvas). It is still laid out with its parent and faded and blocked by the canvas groups above
// it, but the masks above it do not clip it.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/tween.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  int sorting_order = 0;
  bool override_sorting = false;  // only for a canvas inside another one
  // True when this canvas is drawn on its own rather than as part of a canvas above it.
  bool sorts_on_its_own() const;
  static void reflect(Reflection<Canvas>& r) {
    r.kept_with_descendants()
        .field("sorting_order", &Canvas::sorting_order)
        .field("override_sorting", &Canvas::override_sorting);
  }
};

// Scales a canvas so that its reference resolution fits the screen: match 0 keeps the width,
// 1 keeps the height, in between blends them (logarithmically, as the eye judges sizes).
class CanvasScaler : public Component {
 public:
  Vec2 reference_resolution{1080, 1920};
  float match_width_or_height = 0.5f;
  float scale_for(Vec2 screen) const;
  static void reflect(Reflection<CanvasScaler>& r) {
    r.kept_with_descendants()
        .field("reference_resolution", &CanvasScaler::reference_resolution)
        .field("match_width_or_height", &CanvasScaler::match_width_or_height);
  }
};

// Fades a subtree and decides whether it takes pointer events.
class CanvasGroup : public Component, public Fadeable {
 public:
  float alpha = 1;
  float fade_alpha() const override { return alpha; }  // fade tweens drive `alpha`
  void set_fade_alpha(float a) override { alpha = a; }
  bool interactable = true;
  bool blocks_raycasts = true;
  static void reflect(Reflection<CanvasGroup>& r) {
    r.kept_with_descendants()
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
  }
};

// Clips the node's children (drawing and pointer hits) to its rectangle.
class Mask : public Component {
 public:
  static void reflect(Reflection<Mask>& r) { r.kept_with_descendants(); }
};

}  // namespace engine::ui
