/*
 * Decides from a picture's length and its first 24 bytes whether it may be decoded. check_picture
 * tests the byte count first, which needs no parsing, then has png_size read the sides and tests
 * those. Each refusal leaves as a PictureRefused whose text carries the reason.
 */
#include "platform/images/picture_budget.h"

#include <algorithm>
#include <array>
#include <string>

namespace platform::images {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the first chunk: length (4), "IHDR" (4), width (4), height (4).
constexpr std::size_t kHeaderBytes = 24;

// Widening to 64 bits before the shift keeps a top byte of 0x80 or more positive. The bytes 00 00
// 02 80 give 2 * 256 + 128 = 640. The caller makes sure that at + 3 lies inside the span.
std::int64_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::int64_t{bytes[at]} << 24) | (std::int64_t{bytes[at + 1]} << 16) | (std::int64_t{bytes[at + 2]} << 8) |
         std::int64_t{bytes[at + 3]};
}

}  // namespace

PictureSize png_size(std::span<const std::uint8_t> bytes) {
  // The length test comes first, so the comparison and the reads up to byte 23 stay inside the
  // span.
  if (bytes.size() < kHeaderBytes || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
    throw PictureRefused("not a PNG picture");
  }
  if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') {
    throw PictureRefused("PNG without its header chunk first");
  }
  return {big_endian(bytes, 16), big_endian(bytes, 20)};
}

void check_picture(std::span<const std::uint8_t> bytes, const PictureBudget& budget) {
  if (bytes.size() > budget.max_bytes) {
    throw PictureRefused("picture of " + std::to_string(bytes.size()) + " bytes is over the budget of " +
                         std::to_string(budget.max_bytes));
  }
  const PictureSize size = png_size(bytes);
  if (size.width == 0 || size.height == 0) throw PictureRefused("picture without pixels");
  // Both sides are below 2^32, so the product fits.
  if (size.width * size.height > budget.max_pixels) {
    throw PictureRefused("picture of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                         " pixels is over the budget of " + std::to_string(budget.max_pixels));
  }
}

}  // namespace platform::images
