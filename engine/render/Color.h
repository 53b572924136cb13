#pragma once
// Colours: `Color` is straight (not premultiplied) RGBA in 0..1, what code and prefabs speak;
// `Pixel` is the premultiplied 8-bit form images store.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::render {

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Pixel&) const = default;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color rgb(uint32_t hex, float alpha = 1.f) {
    return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, alpha};
  }
  // "#RRGGBB", "#RRGGBBAA" or one of the names rich text and prefabs use ("white", "red", …).
  static std::optional<Color> parse(std::string_view text);

  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;

  Pixel premultiplied() const;
  static Color fromPixel(Pixel p);
};

constexpr Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color transparent{0, 0, 0, 0};
}  // namespace colors

}  // namespace engine::render
