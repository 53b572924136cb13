/*
 * Converts colours between text, floats and premultiplied bytes.
 */
#include "engine/render/Color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine::render {
namespace {
// Adding 0.5 rounds to the nearest byte, as the cast alone cuts off: 0.5 gives 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast to unsigned char matters, since tolower is undefined for negative values other than
  // EOF.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct Named {
  std::string_view name;
  uint32_t hex;
};
constexpr std::array<Named, 12> kNamed{{{"white", 0xffffff}, {"black", 0x000000}, {"red", 0xff0000},
                                        {"green", 0x00ff00}, {"blue", 0x0000ff}, {"yellow", 0xffff00},
                                        {"orange", 0xff8000}, {"purple", 0xa020f0}, {"grey", 0x808080},
                                        {"gray", 0x808080}, {"cyan", 0x00ffff}, {"magenta", 0xff00ff}}};
}  // namespace

std::optional<Color> Color::parse(std::string_view text) {
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
    // At most eight digits, so the value fits in 32 bits.
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : text) {
      int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    if (text.size() == 6) return rgb(v);
    // With eight digits alpha comes last: "#11223380" has alpha 128 / 255, about 0.5.
    return Color{((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f,
                 (v & 0xff) / 255.f};
  }
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& n : kNamed)
    if (n.name == lower) return rgb(n.hex);
  // Unknown names and empty text end here.
  return std::nullopt;
}

Pixel Color::premultiplied() const {
  // Alpha is clamped before it scales the channels, so an alpha of 2 counts as 1.
  float alpha = std::clamp(a, 0.f, 1.f);
  return {toByte(r * alpha), toByte(g * alpha), toByte(b * alpha), toByte(alpha)};
}

Color Color::fromPixel(Pixel p) {
  // Avoids dividing by zero; the colour under zero alpha cannot be recovered.
  if (p.a == 0) return {0, 0, 0, 0};
  float inv = 1.f / p.a;
  // Byte over byte already gives 0 to 1: red 64 at alpha 128 is 0.5. The min caps a channel larger
  // than its alpha.
  return {std::min(1.f, p.r * inv), std::min(1.f, p.g * inv), std::min(1.f, p.b * inv), p.a / 255.f};
}

}  // namespace engine::render
