/*
 * Writes and reads back PNG pictures, feeds the decoder broken and oversized data, and parses
 * colour texts. To see how much memory a refused picture asks for, the global operator new is
 * replaced and notes the largest single request while a flag is up. The budget test clears that
 * record, raises the flag, decodes, lowers the flag and only then reads it.
 */
#include <gtest/gtest.h>

#include "tests/support/hostile_png.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "engine/render/image.h"

using namespace engine::render;
using engine::Color;
using engine::Pixel;

namespace {
using test_support::temp_dir;

// The largest single allocation made through operator new while watched.
std::atomic<bool> watching{false};
// Holds the biggest request, not the sum, so many small ones do not add up to a failure.
std::atomic<std::size_t> largest{0};
}  // namespace

// Replaces the allocator for the whole test program, so it must keep the standard's promises: a
// request for zero bytes still gives a pointer, which malloc(0) need not do, and running out of
// memory throws.
void* operator new(std::size_t size) {
  if (watching && size > largest) largest = size;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must give it back
// with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(Image, PngRoundTripKeepsStraightColoursAndAlpha) {
  Image img(3, 2, Color::transparent());
  img.at(0, 0) = Color::rgb(0xff0000).premultiplied();
  img.at(1, 0) = Color::rgb(0x3366cc, 0.5f).premultiplied();
  img.at(2, 1) = Color::rgb(0x00ff00).premultiplied();
  auto path = (temp_dir() / "roundtrip.png").string();
  img.save_png(path);
  Image back = Image::load_png(path);
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.at(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(back.at(2, 1), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(back.at(0, 1).a, 0);
  Color half = back.color(1, 0);
  EXPECT_NEAR(half.a, 0.5f, 0.01f);
  // Pixels are stored multiplied by their alpha: 0x33 is 51 and is kept as about 26 at half alpha.
  // Dividing it back cannot restore the lost step, hence the wider tolerance.
  EXPECT_NEAR(half.r, 0x33 / 255.f, 0.02f);
  EXPECT_NEAR(half.b, 0xcc / 255.f, 0.02f);
}

TEST(Image, BadPngDataIsAClearError) {
  Image img(4, 4, Color::white());
  std::vector<uint8_t> bytes = img.encode_png();
  std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  EXPECT_THROW(Image::decode_png(truncated), ImageError);
  std::vector<uint8_t> garbage{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_THROW(Image::decode_png(garbage), ImageError);
  EXPECT_THROW(Image::load_png((temp_dir() / "no-such-picture.png").string()), ImageError);
  EXPECT_THROW(Image(-1, 3), ImageError);
}

// Each row breaks a limit in its own way: 8192 × 1 has few pixels but too long a side, while 4096
// × 2048 fits the side limit yet has 8,388,608 pixels against 4,194,304 allowed.
TEST(Image, APictureOverItsBudgetIsRefusedBeforeItsPixelsAreAllocated) {
  const PictureBudget budget{.max_bytes = 1 << 20, .max_pixels = 2048 * 2048, .max_side = 4096};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"a tiny file claiming 16384 x 16384", test_support::png_claiming(16384, 16384)},
      {"a side over the budget", test_support::png_claiming(8192, 1)},
      {"too many pixels within the side limit", test_support::png_claiming(4096, 2048)},
      {"more bytes than the budget", std::vector<uint8_t>((1 << 20) + 1, 0)},
  };
  for (const auto& c : cases) {
    // The rows' own bytes, over a megabyte in the last one, were allocated before this point and
    // so do not count.
    largest = 0;
    watching = true;
    try {
      Image::decode_png(c.bytes, budget);
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const ImageError& e) {
      // Any ImageError would satisfy the catch; the text shows that the budget was the reason and
      // not damaged data.
      EXPECT_NE(std::string(e.what()).find("over the budget"), std::string::npos) << c.what << ": " << e.what();
    }
    watching = false;
    // 64 KiB leaves room for messages and small buffers but not for the pixels of a claimed
    // picture.
    EXPECT_LT(largest.load(), std::size_t{1} << 16) << c.what;
  }
  // Within the budget the same limits decode.
  Image small(64, 32, Color::white());
  EXPECT_EQ(Image::decode_png(small.encode_png(), budget).width(), 64);
}

TEST(Color, ParsesHexAndNames) {
  EXPECT_EQ(Color::parse("#ff8000"), Color::rgb(0xff8000));
  // Eight digits carry the alpha in the last two: 0x80 is 128 of 255.
  auto withAlpha = Color::parse("#00000080");
  ASSERT_TRUE(withAlpha);
  EXPECT_NEAR(withAlpha->a, 128 / 255.f, 1e-4);
  EXPECT_EQ(Color::parse("Red"), Color::rgb(0xff0000));
  // Five digits fit neither the six-digit nor the eight-digit form, and the result is empty rather
  // than an exception.
  EXPECT_FALSE(Color::parse("#12345"));
  EXPECT_FALSE(Color::parse("#zzzzzz"));
  EXPECT_FALSE(Color::parse("nocolour"));
}
