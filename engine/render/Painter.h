#pragma once
// The software rasterizer: draws anti-aliased shapes, strokes and pictures into an Image.
// Every call respects the current clip rectangle and the painter's opacity.
#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"

namespace engine::render {

// A linear colour ramp across a shape: top to bottom, or left to right when horizontal.
struct Gradient {
  Color from = Color::black(), to = Color::black();
  bool horizontal = false;
};

// A polyline stroke: width and colour run linearly from the first point to the last along the
// line's length; ends and corners are round.
struct StrokeStyle {
  float startWidth = 1, endWidth = 1;
  Color startColor = Color::black(), endColor = Color::black();
  static StrokeStyle solid(float width, Color c) { return {width, width, c, c}; }
};

// Border sizes of a nine-slice picture, in source pixels.
struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

// How much of a picture a filled image shows: horizontal from the left (or right), vertical from
// the bottom (or top), radial clockwise from twelve o'clock (or anticlockwise).
struct FillSpec {
  FillMethod method = FillMethod::Horizontal;
  float amount = 1;       // 0..1
  bool reversed = false;  // fill from the right / top / anticlockwise
};

class Painter {
 public:
  explicit Painter(Image& target);

  Image& target() { return target_; }
  // Clip rectangles nest: a pushed rectangle is intersected with the current one.
  void pushClip(const RectF& r);
  void popClip();
  const RectI& clip() const { return clip_; }
  // Multiplies the alpha of everything drawn (canvas-group fading).
  void setOpacity(float o) { opacity_ = o; }
  float opacity() const { return opacity_; }

  void clear(Color c);
  void fillRect(const RectF& r, Color c) { fillRoundedRect(r, 0, c); }
  void fillRoundedRect(const RectF& r, float radius, Color c);
  // With a soft edge `softness` pixels wide (a drop shadow's falloff).
  void fillRoundedRect(const RectF& r, float radius, Color c, float softness);
  void fillRoundedRect(const RectF& r, float radius, const Gradient& g);
  // A ring along the inside of a rounded rectangle's edge.
  void strokeRoundedRect(const RectF& r, float radius, float thickness, Color c);
  void fillCircle(Vec2 centre, float radius, Color c);

  void strokePolyline(std::span<const Vec2> points, const StrokeStyle& style);

  // Draws `source` (a sub-rectangle of `src`) scaled into `dst` with bilinear filtering, tinted.
  void drawImage(const Image& src, const RectF& source, const RectF& dst, Color tint = Color::white());
  void drawImage(const Image& src, const RectF& dst, Color tint = Color::white());
  // Nine-slice: corners keep their size (times borderScale), edges and centre stretch.
  void drawSliced(const Image& src, const Insets& borders, const RectF& dst, Color tint = Color::white(),
                  float borderScale = 1);
  void drawFilled(const Image& src, const RectF& dst, const FillSpec& fill, Color tint = Color::white());
  // Puts the pixels `region` of `src` down through `toTarget` (source pixels → target pixels, any
  // rotation or scale) with bilinear filtering; outside `region` the source counts as
  // transparent, so the edges come out smooth.
  void drawImageTransformed(const Image& src, const RectI& region, const Affine2& toTarget, Color tint = Color::white());

  // An 8-bit coverage mask (a glyph) in one colour, its top-left corner at whole pixel (x, y).
  void drawMask(const uint8_t* mask, int width, int height, int stride, int x, int y, Color c);

 private:
  template <class RowPaint>
  void fillShape(const RectF& r, float radius, RowPaint&& paint, float softness = 1);
  template <class Mask>
  void drawImageMasked(const Image& src, const RectF& source, const RectF& dst, Color tint, Mask&& mask);

  Image& target_;
  RectI clip_;
  std::vector<RectI> clipStack_;
  float opacity_ = 1;
  std::vector<float> strokeCoverage_, strokeParam_;  // scratch kept between strokes
};

}  // namespace engine::render
