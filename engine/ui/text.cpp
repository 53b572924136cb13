/*
 * Lays out and draws a string in its rectangle. style() gathers the public fields into a TextStyle
 * at a given scale, and layout() reuses the cached result while text, style and screen box are
 * unchanged; draw() and drawn_bounds() both go through it. preferred_size() measures separately
 * through the shared services and leaves the cache alone.
 */
#include "engine/ui/text.h"

namespace engine::ui {
namespace {
// Must compare whatever style() sets: a field added there but not here would leave an old layout
// on screen after it changes.
bool same_style(const text::TextStyle& a, const text::TextStyle& b) {
  return a.size == b.size && a.color == b.color && a.bold == b.bold && a.align == b.align && a.valign == b.valign &&
         a.wrap == b.wrap && a.rich_text == b.rich_text && a.auto_size == b.auto_size && a.min_size == b.min_size &&
         a.line_spacing == b.line_spacing;
}
}  // namespace

text::TextStyle Text::style(float scale) const {
  text::TextStyle st;
  // Sizes are scaled to screen pixels, so font_size 36 at scale 1.5 becomes 54; line_spacing is
  // passed on unscaled.
  st.size = font_size * scale;
  // The base colour of the glyphs; <color> tags override it per character.
  st.color = {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  st.bold = bold;
  st.align = alignment;
  st.valign = vertical_alignment;
  st.wrap = wrap;
  st.rich_text = rich_text;
  st.auto_size = auto_size;
  st.min_size = min_size * scale;
  st.line_spacing = line_spacing;
  return st;
}

const text::TextLayout& Text::layout(Services& services, const RectTransform& rt) {
  text::TextStyle st = style(rt.canvas_scale());
  const render::RectF& box = rt.screen_rect();
  // The box is in screen pixels, so moving the text also rebuilds the layout. The returned
  // reference points at cached_, whose content the next rebuild replaces.
  if (!has_cache_ || cached_text_ != text_ || !same_style(st, cached_style_) || !(cached_box_ == box)) {
    cached_ = services.layouter().layout(text_, st, box);
    cached_text_ = text_;
    cached_style_ = st;
    cached_box_ = box;
    has_cache_ = true;
  }
  return cached_;
}

void Text::draw(DrawContext& ctx, const RectTransform& rt) {
  if (text_.empty()) return;
  const text::TextLayout& l = layout(ctx.services, rt);
  // ctx.alpha is not part of the style, so a fade through it reuses the layout, while a change of
  // color or tint rebuilds it.
  if (ctx.alpha <= 0 || color.a * tint.a <= 0) return;
  text::draw_text(ctx.painter, ctx.services.fonts(), l, &ctx.services.text_sprites(),
                  Color::white().with_alpha(ctx.alpha));
}

render::RectF Text::drawn_bounds(DrawContext& ctx, const RectTransform& rt) {
  // Lines that do not fit reach out of the rectangle.
  return text_.empty() ? rt.screen_rect() : rt.screen_rect().united(layout(ctx.services, rt).bounds);
}

Vec2 Text::preferred_size(float width) const {
  // Measured at canvas scale 1, in canvas units.
  text::TextStyle st = style(1);
  // Auto-fit is off so the text is measured at font_size. A box width of 0 is passed when wrapping
  // is off or no width is given.
  st.auto_size = false;
  text::TextLayout l = Services::shared().layouter().layout(text_, st, {0, 0, wrap && width > 0 ? width : 0, 0});
  return {l.bounds.w + 1, l.bounds.h};
}

void Text::reflect(Reflection<Text>& r) {
  r.inherit<Graphic>()
      .field("text", &Text::text_)
      .field("font_size", &Text::font_size)
      .field("bold", &Text::bold)
      .field("alignment", &Text::alignment)
      .field("vertical_alignment", &Text::vertical_alignment)
      .field("wrap", &Text::wrap)
      .field("rich_text", &Text::rich_text)
      .field("auto_size", &Text::auto_size)
      .field("min_size", &Text::min_size);
}

}  // namespace engine::ui
