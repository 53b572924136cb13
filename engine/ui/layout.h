#pragma once
// Automatic layout: vertical, horizontal and grid groups that place their active children,
// layout elements that override a child's preferred size, and content-size fitting.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// A component whose children depend on laid-out sizes (a recycling list filling its viewport).
// The screen calls it after each layout; returning true asks for one more pass, so that what it
// built is placed and drawn in the same frame.
class LayoutListener {
 public:
  virtual ~LayoutListener() = default;
  virtual bool after_layout() = 0;
};

enum class Alignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Overrides what a node reports to its layout group (negative: not set).
class LayoutElement : public Component {
 public:
  float preferred_width = -1, preferred_height = -1;
  float flexible_width = -1, flexible_height = -1;
  bool ignore_layout = false;
  static void reflect(Reflection<LayoutElement>& r) {
    r.field("preferred_width", &LayoutElement::preferred_width)
        .field("preferred_height", &LayoutElement::preferred_height)
        .field("ignore_layout", &LayoutElement::ignore_layout);
  }
};

// The preferred size of a node: its layout element, else what its content asks, else its size.
Vec2 preferred_size_of(const Node& node, float width);

class LayoutGroup : public Component, public LayoutSource {
 public:
  Padding padding;
  float spacing = 0;
  Alignment child_alignment = Alignment::UpperLeft;
  bool control_child_width = true, control_child_height = false;
  bool child_force_expand_width = true, child_force_expand_height = false;
  bool reverse_arrangement = false;  // right to left (or bottom to top) for Persian rows

  // Places the active children inside this node's rectangle (called by the layout pass).
  virtual void arrange(RectTransform& self) = 0;
  static void reflect(Reflection<LayoutGroup>& r) {
    r.field("spacing", &LayoutGroup::spacing)
        .field("child_alignment", &LayoutGroup::child_alignment)
        .field("control_child_width", &LayoutGroup::control_child_width)
        .field("control_child_height", &LayoutGroup::control_child_height)
        .field("child_force_expand_width", &LayoutGroup::child_force_expand_width)
        .field("child_force_expand_height", &LayoutGroup::child_force_expand_height)
        .field("reverse_arrangement", &LayoutGroup::reverse_arrangement);
  }

 protected:
  std::vector<RectTransform*> layout_children() const;
  void arrange_linear(RectTransform& self, bool vertical);
  Vec2 preferred_linear(float width, bool vertical) const;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  void arrange(RectTransform& self) override { arrange_linear(self, true); }
  Vec2 preferred_size(float width) const override { return preferred_linear(width, true); }
  static void reflect(Reflection<VerticalLayoutGroup>& r) { r.inherit<LayoutGroup>(); }
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() {
    control_child_height = true;
    control_child_width = false;
    child_force_expand_width = false;
  }
  void arrange(RectTransform& self) override { arrange_linear(self, false); }
  Vec2 preferred_size(float width) const override { return preferred_linear(width, false); }
  static void reflect(Reflection<HorizontalLayoutGroup>& r) { r.inherit<LayoutGroup>(); }
};

class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cell_size{100, 100};
  Vec2 grid_spacing{0, 0};
  int column_count = 0;  // 0: as many as fit the width
  void arrange(RectTransform& self) override;
  Vec2 preferred_size(float width) const override;
  int columns_for(float width) const;
  static void reflect(Reflection<GridLayoutGroup>& r) {
    r.inherit<LayoutGroup>()
        .field("cell_size", &GridLayoutGroup::cell_size)
        .field("grid_spacing", &GridLayoutGroup::grid_spacing)
        .field("column_count", &GridLayoutGroup::column_count);
  }
};

enum class FitMode { Unconstrained, PreferredSize };

// Sizes its own node to what its content asks for (a scroll view's content, a growing label).
class ContentSizeFitter : public Component {
 public:
  FitMode horizontal_fit = FitMode::Unconstrained;
  FitMode vertical_fit = FitMode::PreferredSize;
  static void reflect(Reflection<ContentSizeFitter>& r) {
    r.field("horizontal_fit", &ContentSizeFitter::horizontal_fit)
        .field("vertical_fit", &ContentSizeFitter::vertical_fit);
  }
};

// Sets a child's rectangle from its top-left corner inside the parent (y down from the top).
void set_child_rect(RectTransform& child, float x, float y_from_top, float w, float h);

}  // namespace engine::ui
