#pragma once
// Lays out a (rich) text inside a rectangle: shaping through HarfBuzz, bidi through FriBidi
// (what libraqm does, with each font's shaping tables kept between layouts), word wrapping,
// alignment and auto-fit. Texts stored already shaped in visual order (they contain Arabic
// presentation forms) are placed exactly as stored, left to right, without bidi.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"
#include "engine/text/font_library.h"
#include "engine/text/rich_text.h"

namespace engine::text {

enum class HAlign { Auto, Left, Center, Right };  // Auto: right for right-to-left paragraphs
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 36;  // pixels at the reference resolution
  Color color = Color::black();
  bool bold = false;
  HAlign align = HAlign::Auto;
  VAlign valign = VAlign::Top;
  bool wrap = true;
  bool rich_text = true;
  bool auto_size = false;  // shrink (down to min_size) until the text fits its rectangle
  float min_size = 12;
  float line_spacing = 1.0f;  // multiplies the font's line height
};

struct PlacedGlyph {
  const SizedFace* face = nullptr;
  uint32_t index = 0;
  float x = 0, y = 0;  // pen position on the baseline
  float advance = 0;
  Color color = Color::black();
  int source = 0;  // index into TextLayout::chars
};

struct PlacedSprite {
  int sprite = 0;
  render::RectF rect;
  int source = 0;
};

struct LineInfo {
  int first = 0, end = 0;  // range of TextLayout::chars
  float left = 0, width = 0, top = 0, baseline = 0, height = 0;
  bool right_to_left = false;
};

struct TextLayout {
  std::u32string chars;  // plain text after tags
  std::vector<PlacedGlyph> glyphs;
  std::vector<PlacedSprite> sprites;
  std::vector<LineInfo> lines;
  float scale = 1;       // the auto-fit factor applied to every size
  render::RectF bounds;  // the union of the line boxes
  bool overflows = false;
  bool stored_visual = false;
};

bool is_stored_visual(std::u32string_view text);

// The direction a letter has of its own (digits and punctuation have none: they follow their
// neighbours).
enum class StrongDirection { None, Rtl, Ltr };
StrongDirection strong_direction(char32_t c);

class TextLayouter {
 public:
  explicit TextLayouter(FontLibrary& fonts) : fonts_(fonts) {}
  TextLayout layout(std::string_view text, const TextStyle& style, const render::RectF& box);
  FontLibrary& fonts() { return fonts_; }

 private:
  struct Attempt;
  TextLayout layout_at(const StyledText& styled, const TextStyle& style, const render::RectF& box, float scale);
  FontLibrary& fonts_;
};

}  // namespace engine::text
