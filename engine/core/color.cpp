/*
 * Turns colour text into a Color. A leading "#" sends the rest to the hex parser; anything else is
 * lower-cased and looked up in a small name table. Both routes report text they don't recognise as
 * an empty optional.
 */
#include "engine/core/color.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

// Gives 0 to 15, or -1 for anything else. The cast to unsigned char matters because tolower is
// undefined for negative char values.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  uint32_t hex;
};
constexpr std::array<NamedColor, 12> kNamedColors{{{"white", 0xffffff},
                                                   {"black", 0x000000},
                                                   {"red", 0xff0000},
                                                   {"green", 0x00ff00},
                                                   {"blue", 0x0000ff},
                                                   {"yellow", 0xffff00},
                                                   {"orange", 0xff8000},
                                                   {"purple", 0xa020f0},
                                                   {"grey", 0x808080},
                                                   {"gray", 0x808080},
                                                   {"cyan", 0x00ffff},
                                                   {"magenta", 0xff00ff}}};

// The digits after "#": one per channel (doubled, "F" = "FF") or two per channel; alpha optional.
std::optional<Color> parse_hex_digits(std::string_view digits) {
  // Every length but 3 and 4 is treated as two digits per channel; the check below then lets only
  // 6 and 8 through, so an empty string fails too.
  const std::size_t per_channel = digits.size() == 3 || digits.size() == 4 ? 1 : 2;
  if (digits.size() != 3 * per_channel && digits.size() != 4 * per_channel) return std::nullopt;
  // Alpha starts at 255, so the forms without alpha digits come out opaque.
  uint8_t channel[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < digits.size() / per_channel; ++i) {
    int value = 0;
    for (std::size_t k = 0; k < per_channel; ++k) {
      const int d = hex_digit(digits[i * per_channel + k]);
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
    }
    // Multiplying by 17 doubles the digit: "8" gives 8 * 17 = 136, which is 0x88.
    channel[i] = static_cast<uint8_t>(per_channel == 1 ? value * 17 : value);
  }
  return Color::from_bytes(channel[0], channel[1], channel[2], channel[3]);
}

}  // namespace

std::optional<Color> Color::parse(std::string_view text) {
  if (!text.empty() && text.front() == '#') return parse_hex_digits(text.substr(1));
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& named : kNamedColors)
    if (named.name == lower) return rgb(named.hex);
  return std::nullopt;
}

}  // namespace engine
