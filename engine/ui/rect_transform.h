#pragma once
// The rectangle of a UI node inside its parent's: anchors (fractions of the parent's rect,
// (0,0) bottom left), a pivot (fraction of its own rect), an anchored position (pivot relative to
// the anchors' reference point) and a size delta (size beyond the anchors' span). Positions are
// y up, in canvas units (the reference resolution), as the game's layout numbers are written.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/render/geometry.h"

namespace engine::ui {

// Lets the layout pass write what it computed.
struct RectTransformAccess {
  static void place(class RectTransform& rt, Vec2 ref, Vec2 size, const RectTransform& parent, Vec2 screen);
  static void place_root(RectTransform& rt, Vec2 screen, float scale);
  static void set_size(RectTransform& rt, Vec2 size);
};

class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size_delta{100, 100};

  Vec2 anchored_position() const { return anchored_; }
  void set_anchored_position(Vec2 p) { anchored_ = p; }

  // Shorthands for the common set-ups.
  void set_size(Vec2 size);  // the size for the current anchors and parent
  // Fills the parent, inset by the given margins.
  void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Fixed size at one point of the parent (anchor = pivot = `at`), offset by `position`.
  void place(Vec2 at, Vec2 size, Vec2 position = {0, 0});

  // Position of the pivot in the parent's space (from its pivot) with the anchored position as
  // it is now, even if it changed since the last layout.
  Vec2 local_position_now() const { return placed_ ? written_ + (anchored_ - laid_anchored_) : anchored_; }

  bool laid_out() const { return placed_ || size_.x > 0 || size_.y > 0; }

  // From the last layout pass: the size in canvas units, and the rectangle that is drawn, in
  // pixels, y down. Where no node above (or this one) is rotated that is the rectangle on the
  // screen. A rotated node is drawn unrotated into a layer of the screen's size centred on its
  // pivot, and the layer is put on the screen turned: then the rectangles of the node and its
  // subtree are in the layer's pixels.
  Vec2 size() const { return size_; }
  const render::RectF& screen_rect() const { return screen_; }
  // The axis-aligned bounds of the rectangle as it stands on the screen (turned, where it is).
  const render::RectF& screen_bounds() const { return bounds_; }
  float canvas_scale() const { return scale_; }
  // A screen pixel (y down) as a point in this rect's own space (canvas units, y up, from its pivot).
  Vec2 screen_to_local(Vec2 screen) const;
  // A screen pixel as a pixel of the space `screen_rect()` is in (the same where nothing turns).
  Vec2 screen_to_drawn(Vec2 screen) const;
  // Whether the rectangle, turned as it is drawn, covers this screen pixel.
  bool contains_screen_point(Vec2 screen) const;
  // True when the node's own rotation makes it drawn through a layer; `layer_to_parent()` then
  // maps the layer's pixels to the pixels its parent is drawn in (both y down).
  bool rotated() const { return rotated_; }
  const Affine2& layer_to_parent() const { return layer_; }

  static void reflect(Reflection<RectTransform>& r);

 private:
  friend struct RectTransformAccess;
  Vec2 anchored_{0, 0};
  Vec2 written_{0, 0};  // the local position the last layout gave the node's transform
  Vec2 laid_anchored_{0, 0};
  bool placed_ = false;
  Vec2 size_{0, 0};
  render::RectF screen_, bounds_;
  Affine2 world_;  // canvas space → screen pixels, y up
  Affine2 drawn_;  // canvas space → the pixels of the layer it is drawn in, y up
  Affine2 layer_;  // only when rotated_
  bool rotated_ = false;
  float scale_ = 1;
  float screen_height_ = 0;
};

}  // namespace engine::ui
