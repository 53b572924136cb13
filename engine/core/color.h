#pragma once
// The engine's one colour type. `Color` is straight (not premultiplied) RGBA, each channel a float
// in 0..1: what code, prefabs, rich text and server records speak. `Pixel` is the premultiplied
// 8-bit form pictures store; the painter converts once per shape, never per pixel.
//
// `Color{}` is opaque white, the tint that leaves a picture unchanged. Write the colour you mean
// (`Color::black()`, `Color::transparent()`, `Color::rgb(0x2b2250)`) wherever white is not it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Pixel&) const = default;
};

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color transparent() { return {0, 0, 0, 0}; }

  // 0xRRGGBB, as colours are written in designs.
  static constexpr Color rgb(uint32_t hex, float alpha = 1.0f) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha};
  }
  static constexpr Color from_bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // An HTML colour: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (any case) or a name ("white", "red",
  // "orange", …, the names rich text uses); nothing for anything else.
  static std::optional<Color> parse(std::string_view text);

  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  // Channel by channel: a tint applied to a colour.
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;

  // a + (b - a) * t: where both ends are equal the result is exactly that value.
  static constexpr Color lerp_unclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }

  // Inline: the painter converts every shape's colour, and every point's along a gradient stroke.
  Pixel premultiplied() const {
    const float alpha = std::clamp(a, 0.0f, 1.0f);
    return {to_byte(r * alpha), to_byte(g * alpha), to_byte(b * alpha), to_byte(alpha)};
  }
  static Color from_pixel(Pixel p) {
    if (p.a == 0) return transparent();
    const float inv = 1.0f / p.a;
    return {std::min(1.0f, p.r * inv), std::min(1.0f, p.g * inv), std::min(1.0f, p.b * inv), p.a / 255.0f};
  }

 private:
  static uint8_t to_byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
};

}  // namespace engine
