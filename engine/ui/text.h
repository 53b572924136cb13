#pragma once
// A text on a canvas: rich text, Persian shaping and bidi, wrapping, alignment and auto-fit in
// its rectangle. The layout is kept until the text, its style or its rectangle change.
#include <string>

#include "engine/ui/graphic.h"

namespace engine::ui {

class Text : public Graphic, public LayoutSource {
 public:
  Text() {
    raycast_target = false;
    color = Color::black();
  }

  const std::string& text() const { return text_; }
  void set_text(std::string t) { text_ = std::move(t); }

  float font_size = 36;
  bool bold = false;
  text::HAlign alignment = text::HAlign::Auto;
  text::VAlign vertical_alignment = text::VAlign::Middle;
  bool wrap = true;
  bool rich_text = true;
  bool auto_size = false;
  float min_size = 14;
  float line_spacing = 1;

  void draw(DrawContext& ctx, const RectTransform& rt) override;
  render::RectF drawn_bounds(DrawContext& ctx, const RectTransform& rt) override;
  Vec2 preferred_size(float width) const override;
  // The layout of the last draw, in screen pixels (for carets, tests and hit-testing letters).
  const text::TextLayout& layout(Services& services, const RectTransform& rt);
  static void reflect(Reflection<Text>& r);

 private:
  text::TextStyle style(float scale) const;
  std::string text_;
  text::TextLayout cached_;
  std::string cached_text_;
  text::TextStyle cached_style_;
  render::RectF cached_box_{-1, -1, -1, -1};
  bool has_cache_ = false;
};

}  // namespace engine::ui
