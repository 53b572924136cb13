#pragma once
// Plain 2D value types shared by the renderer and everything drawn through it.
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine::render {

// The engine's one 2D vector (header only: drawing needs no scene graph).
using engine::Vec2;

constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Axis-aligned rectangle in pixels, y grows downwards.
struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr float right() const { return x + w; }
  constexpr float bottom() const { return y + h; }
  constexpr bool empty() const { return w <= 0 || h <= 0; }
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  constexpr bool operator==(const RectF&) const = default;
  RectF intersect(const RectF& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
  }
  RectF inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
  // The smallest rectangle holding both (an empty one adds nothing).
  RectF united(const RectF& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    float l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  // The axis-aligned bounds of the rectangle mapped through `m`.
  RectF mapped(const Affine2& m) const {
    const Vec2 pts[4] = {m.apply({x, y}), m.apply({right(), y}), m.apply({right(), bottom()}), m.apply({x, bottom()})};
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Vec2& p : pts)
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

// Whole-pixel rectangle: the clip region of a painter.
struct RectI {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half open: [x0, x1) × [y0, y1)
  constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
  constexpr RectI intersect(const RectI& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  constexpr bool operator==(const RectI&) const = default;
  constexpr bool contains(Vec2 p) const { return p.x >= x0 && p.y >= y0 && p.x < x1 && p.y < y1; }
  RectF to_f() const { return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)}; }
  // The whole pixels a rectangle touches.
  static RectI covering(const RectF& r) {
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
            static_cast<int>(std::ceil(r.right())), static_cast<int>(std::ceil(r.bottom()))};
  }
};

}  // namespace engine::render
