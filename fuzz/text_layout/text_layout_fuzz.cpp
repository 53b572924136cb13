// Lays out arbitrary UTF-8 (the first four bytes choose the style and the box), maps its caret
// places and draws it. No text may crash layout; every glyph must point at a character of the
// text and every caret place must be a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/render/painter.h"
#include "engine/text/caret_map.h"
#include "engine/text/text_renderer.h"

namespace {
using namespace engine;
using namespace engine::text;

// Faces and glyphs are cached for good; a fresh library now and then keeps the cache of a long
// run (with many sizes no game would use together) from growing without end.
std::unique_ptr<FontLibrary> fonts;
int runs = 0;
FontLibrary& library() {
  if (!fonts || ++runs % 500 == 0 || fonts->cached_glyph_count() > 20000) fonts = std::make_unique<FontLibrary>();
  return *fonts;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  TextStyle style;
  style.size = 8 + data[0] % 64;
  style.align = static_cast<HAlign>(data[1] & 3);
  style.valign = static_cast<VAlign>((data[1] >> 2) % 3);
  style.wrap = data[1] & 16;
  style.rich_text = data[1] & 32;
  style.auto_size = data[1] & 64;
  style.bold = data[1] & 128;
  const render::RectF box{4, 4, static_cast<float>(data[2]) * 2, static_cast<float>(data[3])};
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  FontLibrary& lib = library();
  TextLayouter layouter(lib);
  TextLayout layout = layouter.layout(text, style, box);
  const int n = static_cast<int>(layout.chars.size());
  for (const PlacedGlyph& g : layout.glyphs)
    if (g.source < 0 || g.source >= n || !std::isfinite(g.x) || !std::isfinite(g.y)) std::abort();
  for (const PlacedSprite& s : layout.sprites)
    if (s.source < 0 || s.source >= n) std::abort();

  CaretMap carets(layout);
  if (carets.size() != n) std::abort();
  for (int i = 0; i <= n; ++i) {
    if (!std::isfinite(carets.x(i))) std::abort();
    int step = carets.step(i, (i & 1) ? 1 : -1);
    if (step < 0 || step > n) std::abort();
  }
  int near = carets.nearest({box.x + box.w / 2, box.y + box.h / 2});
  if (near < 0 || near > n) std::abort();
  (void)carets.ranges(0, n);

  render::Image canvas(520, 260);
  render::Painter painter(canvas);
  draw_text(painter, lib, layout);
  return 0;
}
