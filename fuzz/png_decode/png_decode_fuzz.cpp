// Feeds arbitrary bytes to the PNG decoder. Bytes may be refused (ImageError); anything else
// escaping, a memory fault or a picture that is not whole is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/render/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using engine::render::Image;
  Image picture;
  try {
    picture = Image::decode_png({data, size});
  } catch (const engine::render::ImageError&) {
    return 0;
  }
  if (picture.empty()) std::abort();  // a decoded picture has pixels
  // What was decoded can be saved again and reads back at the same size.
  if (static_cast<long>(picture.width()) * picture.height() <= 64 * 64) {
    Image again = Image::decode_png(picture.encode_png());
    if (again.width() != picture.width() || again.height() != picture.height()) std::abort();
  }
  return 0;
}
