/*
 * Pins down how colour text is parsed and how float colours turn into 8-bit premultiplied pixels
 * and back. The parse table pairs each text with its colour, or with nullopt where the text must
 * be refused, and the byte test runs every channel value through the conversions.
 */
#include "engine/core/color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using engine::Color;
using engine::Pixel;

TEST(Color, DefaultIsOpaqueWhite) {
  EXPECT_EQ(Color{}, Color::white());
  EXPECT_EQ(Color(0.5f, 0.25f, 0), (Color{0.5f, 0.25f, 0, 1}));  // alpha left out is opaque
}

TEST(Color, ParseReadsHtmlColoursAndNamesOnly) {
  struct Case {
    std::string_view text;
    std::optional<Color> expected;
  } cases[] = {
      {"#2b2250", Color::rgb(0x2b2250)},
      {"#2B2250", Color::rgb(0x2b2250)},
      {"#ff800080", Color::rgb(0xff8000, 128 / 255.0f)},
      {"#0f0", Color::rgb(0x00ff00)},                      // one digit per channel, doubled
      {"#00f8", Color::rgb(0x0000ff, 0x88 / 255.0f)},
      {"#abc", Color::rgb(0xaabbcc)},
      {"Orange", Color::rgb(0xff8000)},
      {"grey", Color::rgb(0x808080)},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#12", std::nullopt},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"#123456789", std::nullopt},
      {"##fff", std::nullopt},
      {"#ggg", std::nullopt},
      {"#12 456", std::nullopt},
      {"fff", std::nullopt},  // hex needs its "#"
      {" red", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Color::parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Color, BytesSurviveTheTripThroughFloats) {
  for (int v = 0; v < 256; ++v) {
    const auto byte = static_cast<uint8_t>(v);
    const Color opaque = Color::from_bytes(byte, byte, byte);
    EXPECT_EQ(opaque.premultiplied(), (Pixel{byte, byte, byte, 255})) << v;
    // Multiplying by 0x010101 copies the byte into all three channels: 0x2b becomes 0x2b2b2b.
    EXPECT_EQ(Color::rgb(0x010101u * v), opaque) << v;
    // A stored pixel read back as a straight colour and stored again is the same pixel.
    for (const uint8_t alpha : {uint8_t{1}, uint8_t{77}, uint8_t{128}, uint8_t{255}}) {
      // Premultiplying loses detail at low alpha: at alpha 1 a blue of 255 is stored as 1. The
      // check therefore compares stored pixels, not the colours they came from.
      const Pixel stored = Color::from_bytes(byte, 0, 255, alpha).premultiplied();
      EXPECT_EQ(stored.a, alpha);
      EXPECT_EQ(Color::from_pixel(stored).premultiplied(), stored) << v << " at alpha " << int(alpha);
    }
  }
  // 0.5 * 255 is 127.5, which must round up to 128 in both red and alpha.
  EXPECT_EQ(Color::rgb(0xff0000, 0.5f).premultiplied(), (Pixel{128, 0, 0, 128}));
  EXPECT_EQ(Color::from_pixel(Pixel{0, 0, 0, 0}), Color::transparent());
}

}  // namespace
