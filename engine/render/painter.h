#pragma once
// The software rasterizer: draws anti-aliased shapes, strokes and pictures into an Image.
// Every call respects the current clip rectangle and the painter's opacity.
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/geometry.h"
#include "engine/render/image.h"

namespace engine::render {

// A linear colour ramp across a shape: top to bottom, or left to right when horizontal.
struct Gradient {
  Color from = Color::black(), to = Color::black();
  bool horizontal = false;
};

// A polyline stroke: width and colour run linearly from the first point to the last along the
// line's length; ends and corners are round.
struct StrokeStyle {
  float start_width = 1, end_width = 1;
  Color start_color = Color::black(), end_color = Color::black();
  // A picture laid along the stroke (its width along the line, its height across it) and
  // tinted with the colour; it repeats every `texture_length` pixels (0: as long as the picture
  // is wide at the stroke's width). Null draws plain colour.
  const Image* texture = nullptr;
  float texture_length = 0;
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

// What a run of drawing calls would paint, gathered instead of painting: a fingerprint of every
// call (its arguments, the pictures it reads by identity, the clip and the opacity) and the
// pixels the calls can touch. Two runs with equal fingerprints paint the same pixels, as long as
// no picture they read was changed in place.
struct PaintRecord {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  RectI bounds;  // empty: nothing would be painted

  void add_bytes(const void* data, std::size_t size);
  template <class T>
  void add(const T& value) {
    static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>);
    add_bytes(&value, sizeof value);
  }
  void add(Vec2 v) { add(v.x), add(v.y); }
  void add(const RectF& r) { add(r.x), add(r.y), add(r.w), add(r.h); }
  void add(const RectI& r) { add(r.x0), add(r.y0), add(r.x1), add(r.y1); }
  void add(const Color& c) { add(c.r), add(c.g), add(c.b), add(c.a); }
  void add(const Affine2& m) { add(m.a), add(m.b), add(m.c), add(m.d), add(m.tx), add(m.ty); }
  void add(const Image& image);
  // Unites `r` with the pixels touched.
  void touch(const RectI& r);
};

class Painter {
 public:
  explicit Painter(Image& target);

  Image& target() { return target_; }
  // Clip rectangles nest: a pushed rectangle is intersected with the current one.
  void push_clip(const RectF& r);
  void pop_clip();
  const RectI& clip() const { return clip_; }
  // Multiplies the alpha of everything drawn (canvas-group fading).
  void set_opacity(float o) { opacity_ = o; }
  float opacity() const { return opacity_; }

  void clear(Color c);
  void fill_rect(const RectF& r, Color c) { fill_rounded_rect(r, 0, c); }
  void fill_rounded_rect(const RectF& r, float radius, Color c);
  // With a soft edge `softness` pixels wide (a drop shadow's falloff).
  void fill_rounded_rect(const RectF& r, float radius, Color c, float softness);
  void fill_rounded_rect(const RectF& r, float radius, const Gradient& g);
  // A ring along the inside of a rounded rectangle's edge.
  void stroke_rounded_rect(const RectF& r, float radius, float thickness, Color c);
  void fill_circle(Vec2 centre, float radius, Color c);

  void stroke_polyline(std::span<const Vec2> points, const StrokeStyle& style);

  // Draws `source` (a sub-rectangle of `src`) scaled into `dst` with bilinear filtering, tinted.
  void draw_image(const Image& src, const RectF& source, const RectF& dst, Color tint = Color::white());
  void draw_image(const Image& src, const RectF& dst, Color tint = Color::white());
  // Nine-slice: corners keep their size (times border_scale), edges and centre stretch.
  void draw_sliced(const Image& src, const Insets& borders, const RectF& dst, Color tint = Color::white(),
                   float border_scale = 1);
  void draw_filled(const Image& src, const RectF& dst, const FillSpec& fill, Color tint = Color::white());
  // Puts the pixels `region` of `src` down through `to_target` (source pixels → target pixels, any
  // rotation or scale) with bilinear filtering; outside `region` the source counts as
  // transparent, so the edges come out smooth.
  void draw_image_transformed(const Image& src, const RectI& region, const Affine2& to_target,
                              Color tint = Color::white());

  // An 8-bit coverage mask (a glyph) in one colour, its top-left corner at whole pixel (x, y).
  void draw_mask(const uint8_t* mask, int width, int height, int stride, int x, int y, Color c);

  // While a record is set the calls paint nothing and are described in it instead (the screen
  // finds what changed since the last frame this way).
  void record_into(PaintRecord* record) { record_ = record; }
  bool recording() const { return record_ != nullptr; }

 private:
  // With a record set: describes call `op` touching `area` (clipped) and returns true.
  bool recorded(int op, const RectF& area);
  template <class RowPaint>
  void fill_shape(const RectF& r, float radius, RowPaint&& paint, float softness = 1);
  template <class Mask>
  void draw_image_masked(const Image& src, const RectF& source, const RectF& dst, Color tint, Mask&& mask);

  Image& target_;
  RectI clip_;
  std::vector<RectI> clip_stack_;
  float opacity_ = 1;
  PaintRecord* record_ = nullptr;
  std::vector<float> stroke_coverage_, stroke_param_, stroke_across_;  // scratch kept between strokes
};

}  // namespace engine::render
