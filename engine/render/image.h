#pragma once
// An RGBA picture in memory: the render target of the software renderer, a decoded sprite, or a
// texture made in code. Pixels are stored premultiplied (identical to straight colour where opaque).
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

  // PNG in and out. Errors (missing file, truncated or corrupt data) throw ImageError.
  static Image load_png(const std::string& path);
  static Image decode_png(std::span<const uint8_t> bytes);
  void save_png(const std::string& path) const;
  std::vector<uint8_t> encode_png() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace engine::render
