// text-layout: the median time to lay out a 200-character Persian paragraph (shaping, bidi,
// wrapping into a 900-pixel column) once its glyphs are cached.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/text/text_layout.h"
#include "engine/text/text_renderer.h"
#include "engine/text/utf8.h"

int main() {
  using namespace engine;
  text::FontLibrary fonts;
  text::TextLayouter layouter(fonts);
  std::u32string para = text::decode_utf8(
      "یکی از دو کلمه زیر را اون پایین نقاشی کن. بازی خودش حدس میزنه که داری چی می کشی. "
      "از دکمه پاک کردن استفاده کن و دوباره تلاش کن. عالی بود. حالا بریم رقابت آنلاین! نسخه 2.5 منتشر شد و ");
  para.resize(200, U'ا');
  const std::string text = text::encode_utf8(para);
  text::TextStyle style;
  style.size = 40;
  const render::RectF box{0, 0, 900, 0};
  // Warm-up: glyphs rendered into the cache once, as they would be after the first frame.
  render::Image scratch(1000, 800);
  render::Painter painter(scratch);
  text::draw_text(painter, fonts, layouter.layout(text, style, box));
  std::vector<double> us;
  size_t lines = 0;
  for (int i = 0; i < 2000; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    text::TextLayout l = layouter.layout(text, style, box);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    lines = l.lines.size();
  }
  std::sort(us.begin(), us.end());
  std::printf("text-layout-lines: %zu lines\n", lines);
  std::printf("text-layout-characters: %zu chars\n", para.size());
  std::printf("text-layout: %.4f ms\n", us[us.size() / 2] / 1000.0);
}
