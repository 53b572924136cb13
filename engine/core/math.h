/*
 * Small float value types and helpers for 2D placement: a transform is built from translation,
 * rotation and scale, chained by multiplication, applied to points or vectors, and undone by its
 * inverse.
 */
#pragma once
// Small value types shared by the engine: 2D vectors, colours and 2D affine transforms.

#include <cmath>

#include "engine/core/color.h"

namespace engine {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x, float y) : x(x), y(y) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
  static constexpr Vec2 lerp_unclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

// Outside 0 to 1 the result runs past the ends: from 2 to 6 with t = 1.5 gives 8.
constexpr float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }

inline constexpr float kPi = 3.14159265358979323846f;
constexpr float deg_to_rad(float degrees) { return degrees * (kPi / 180.0f); }

// Column-vector 2D affine transform:  [a c tx; b d ty; 0 0 1].
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Scales first, then rotates, then translates. With translation (10, 0), 90 degrees and scale
  // (2, 1), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
  static Affine2 trs(Vec2 translation, float rotation_degrees, Vec2 scale) {
    const float r = deg_to_rad(rotation_degrees);
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
  }
  // The product applies `o` first and this transform second, so a parent's matrix goes on the
  // left.
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out the translation, as suits directions and offsets.
  Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // Inverse; a degenerate transform (zero scale) inverts to the identity.
  Affine2 inverse() const {
    const float det = a * d - b * c;
    if (det == 0.0f) return {};
    const float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    // Chosen so that the inverse undoes the translation too: scale 2 with tx 10 maps 2 to 14, and
    // its inverse, scale 0.5 with tx -5, maps 14 back to 2.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
};

}  // namespace engine
