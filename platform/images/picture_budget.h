#pragma once
// What one downloaded picture may cost before anything is decoded: its bytes, and its pixels as
// its header states them. A tiny compressed file can announce a picture of gigabytes, so the
// header is read and checked first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace platform::images {

struct PictureBudget {
  std::size_t max_bytes = 4u << 20;           // 4 MiB as downloaded
  std::int64_t max_pixels = 2048LL * 2048LL;  // 16 MiB once decoded to RGBA
};

struct PictureSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

class PictureRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The width and height a PNG's header states; raises PictureRefused when the bytes are no PNG.
PictureSize png_size(std::span<const std::uint8_t> bytes);

// Raises PictureRefused, saying why, when the bytes are over the budget, are no PNG, or state
// more pixels than it allows.
void check_picture(std::span<const std::uint8_t> bytes, const PictureBudget& budget);

}  // namespace platform::images
