/*
 * Makes pixel buffers and moves them to and from PNG. Colour is premultiplied in memory but
 * straight in a PNG, so decode_png converts after reading and encode_png converts a copy before
 * writing; load_png and save_png add the file access around them. Decoding checks sizes from
 * cheapest to dearest: the encoded length, then the header's dimensions, and only then is pixel
 * memory taken.
 */
#include "engine/render/image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine::render {
namespace {
constexpr int kMaxSide = 16384;

void premultiply(std::vector<Pixel>& px) {
  for (Pixel& p : px) {
    if (p.a == 255) continue;
    // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    p.r = static_cast<uint8_t>((p.r * p.a + 127) / 255);
    p.g = static_cast<uint8_t>((p.g * p.a + 127) / 255);
    p.b = static_cast<uint8_t>((p.b * p.a + 127) / 255);
  }
}
}  // namespace

Image::Image(int width, int height, Color fill) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    throw ImageError("image size out of range: " + std::to_string(width) + "x" + std::to_string(height));
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, fill.premultiplied());
}

void Image::fill(Color c) { std::fill(pixels_.begin(), pixels_.end(), c.premultiplied()); }

Image Image::decode_png(std::span<const uint8_t> bytes, const PictureBudget& budget) {
  if (bytes.size() > budget.max_bytes) {
    throw ImageError("PNG of " + std::to_string(bytes.size()) + " bytes is over the budget of " +
                     std::to_string(budget.max_bytes));
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
    throw ImageError(std::string("not a readable PNG: ") + img.message);
  // Checked before the Image is built: its constructor would throw on too large a size and leave
  // libpng's read state unfreed.
  if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
    png_image_free(&img);
    throw ImageError("PNG size out of range");
  }
  const auto pixels = static_cast<std::int64_t>(img.width) * img.height;
  if (img.width > static_cast<png_uint_32>(budget.max_side) || img.height > static_cast<png_uint_32>(budget.max_side) ||
      pixels > budget.max_pixels) {
    const std::string size = std::to_string(img.width) + "x" + std::to_string(img.height);
    png_image_free(&img);
    throw ImageError("PNG of " + size + " pixels is over the budget of " + std::to_string(budget.max_pixels) +
                     " pixels, " + std::to_string(budget.max_side) + " a side");
  }
  // libpng converts whatever the file holds to 8-bit RGBA with straight alpha, written directly
  // into the pixel rows; they follow the premultiplied rule only after premultiply.
  img.format = PNG_FORMAT_RGBA;
  Image out(static_cast<int>(img.width), static_cast<int>(img.height));
  if (!png_image_finish_read(&img, nullptr, out.pixels_.data(), 0, nullptr)) {
    std::string why = img.message;
    png_image_free(&img);
    throw ImageError("corrupt PNG: " + why);
  }
  premultiply(out.pixels_);
  return out;
}

Image Image::load_png(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError("cannot open picture: " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return decode_png(bytes);
  } catch (const ImageError& e) {
    throw ImageError(path + ": " + e.what());
  }
}

std::vector<uint8_t> Image::encode_png() const {
  if (empty()) throw ImageError("cannot encode an empty image");
  std::vector<Pixel> straight(pixels_);
  for (Pixel& p : straight) {
    // Alpha 0 has no colour to recover and would divide by zero.
    if (p.a == 255 || p.a == 0) continue;
    // Undoes premultiply with rounding: 100 at alpha 128 gives (25500 + 64) / 128 = 199, so a
    // value stored from 200 comes back one lower. The min guards channels above their alpha.
    p.r = static_cast<uint8_t>(std::min(255, (p.r * 255 + p.a / 2) / p.a));
    p.g = static_cast<uint8_t>(std::min(255, (p.g * 255 + p.a / 2) / p.a));
    p.b = static_cast<uint8_t>(std::min(255, (p.b * 255 + p.a / 2) / p.a));
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width_);
  img.height = static_cast<png_uint_32>(height_);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A null buffer makes libpng only work out the size; the second call writes, and sets size to
  // the bytes really written.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, straight.data(), 0, nullptr))
    throw ImageError(std::string("PNG encoding failed: ") + img.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, straight.data(), 0, nullptr))
    throw ImageError(std::string("PNG encoding failed: ") + img.message);
  out.resize(size);
  return out;
}

void Image::save_png(const std::string& path) const {
  // Encoded before the file is opened, so a failed encode does not truncate a picture already
  // there.
  std::vector<uint8_t> bytes = encode_png();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ImageError("cannot write picture: " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ImageError("writing picture failed: " + path);
}

}  // namespace engine::render
