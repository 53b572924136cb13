/*
 * Paints a finished layout in two passes, the glyph masks first and the inline sprites after them,
 * so a sprite covers any glyph it overlaps.
 */
#include "engine/text/text_renderer.h"

#include <cmath>

namespace engine::text {

void draw_text(render::Painter& painter, FontLibrary& fonts, const TextLayout& layout, const InlineSprites* sprites,
               Color tint) {
  for (const PlacedGlyph& g : layout.glyphs) {
    const GlyphBitmap& bm = fonts.glyph(*g.face, g.index);
    // Glyphs without ink, such as a space, have an empty mask.
    if (bm.coverage.empty()) continue;
    int x = static_cast<int>(std::lround(g.x)) + bm.left;
    int y = static_cast<int>(std::lround(g.y)) - bm.top;
    painter.draw_mask(bm.coverage.data(), bm.width, bm.height, bm.width, x, y, g.color * tint);
  }
  if (!sprites) return;
  for (const PlacedSprite& s : layout.sprites)
    if (const render::Image* img = sprites->at(s.sprite)) {
      // Icons keep their aspect ratio inside the square the layout reserved.
      render::RectF r = s.rect;
      // A 48x24 picture in a 48x48 square has aspect 2: it is drawn 48x24, 12 pixels down.
      float aspect = static_cast<float>(img->width()) / static_cast<float>(img->height());
      if (aspect > 1)
        r = {r.x, r.y + (r.h - r.w / aspect) / 2, r.w, r.w / aspect};
      else if (aspect < 1)
        r = {r.x + (r.w - r.h * aspect) / 2, r.y, r.h * aspect, r.h};
      // Only the tint's alpha applies, so icons fade with the text but keep their colours.
      painter.draw_image(*img, r, Color::white().with_alpha(tint.a));
    }
}

}  // namespace engine::text
