#pragma once
// An RGBA picture in memory: the render target of the software renderer, a decoded sprite, or a
// texture made in code. Pixels are stored premultiplied (identical to straight colour where opaque).
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace engine::render {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most one picture may cost, checked from its header before any pixel memory is taken: a
// PNG of a few hundred bytes can claim 16384 x 16384 pixels (a gigabyte once decoded). Pictures
// from the network get a tight budget; the app's own resources the wide default.
struct PictureBudget {
  std::size_t max_bytes = SIZE_MAX;           // the encoded file
  std::int64_t max_pixels = 16384LL * 16384;  // width x height (4 bytes each decoded)
  int max_side = 16384;
};

class Image {
 public:
  Image() = default;
  Image(int width, int height, Color fill = Color::transparent());

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  Pixel* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const Pixel* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  Pixel& at(int x, int y) { return row(y)[x]; }
  const Pixel& at(int x, int y) const { return row(y)[x]; }
  // Straight (un-premultiplied) colour of one pixel.
  Color color(int x, int y) const { return Color::from_pixel(at(x, y)); }
  void fill(Color c);

  // PNG in and out. Errors (missing file, truncated or corrupt data, over the budget) throw
  // ImageError.
  static Image load_png(const std::string& path);
  static Image decode_png(std::span<const uint8_t> bytes, const PictureBudget& budget = {});
  void save_png(const std::string& path) const;
  std::vector<uint8_t> encode_png() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace engine::render
