#pragma once
// Things a canvas draws. Every graphic draws into its node's screen rectangle; its colour is
// multiplied by the tint its selectable gives it and by the canvas groups above it.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/tween.h"
#include "engine/render/painter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/services.h"

namespace engine::ui {

struct DrawContext {
  render::Painter& painter;
  Services& services;
  float alpha = 1;  // product of the canvas groups above
};

// Anything that can say how big it would like to be (for layout groups and size fitters).
class LayoutSource {
 public:
  virtual ~LayoutSource() = default;
  // Preferred size in canvas units; `width` is the width the node will get (for wrapped text).
  virtual Vec2 preferred_size(float width) const = 0;
};

class Graphic : public Component, public Fadeable {
 public:
  Color color = Color::white();
  float fade_alpha() const override { return color.a; }  // fade tweens drive the colour's alpha
  void set_fade_alpha(float a) override { color.a = a; }
  bool raycast_target = true;
  Color tint = Color::white();  // set by buttons and toggles for their pressed / disabled looks

  RectTransform* rect_transform() const { return get_component<RectTransform>(); }
  virtual void draw(DrawContext& ctx, const RectTransform& rt) = 0;
  // The pixels drawing it can touch (in the space of `rt.screen_rect()`).
  virtual render::RectF drawn_bounds(DrawContext&, const RectTransform& rt) { return rt.screen_rect(); }
  // True when drawing it paints every pixel of `screen` opaquely (the screen need not be cleared).
  virtual bool covers_opaquely(const RectTransform&, const render::RectF&) const { return false; }
  Color final_color(const DrawContext& ctx) const {
    Color c = color * tint;
    c.a *= ctx.alpha;
    return c;
  }
  static void reflect(Reflection<Graphic>& r) {
    r.field("color", &Graphic::color).field("raycast_target", &Graphic::raycast_target);
  }
};

enum class ImageType { Simple, Sliced, Filled };

// A sprite drawn simple (stretched), sliced (nine-slice) or filled (horizontal, vertical or
// radial amount). Without a sprite it is a plain rectangle of its colour.
class Image : public Graphic, public LayoutSource {
 public:
  std::shared_ptr<const Sprite> sprite;
  ImageType type = ImageType::Simple;
  render::FillMethod fill_method = render::FillMethod::Horizontal;
  float fill_amount = 1;
  bool fill_reversed = false;
  bool preserve_aspect = false;
  float border_scale = 1;  // sliced corners drawn at this multiple of their picture size

  void draw(DrawContext& ctx, const RectTransform& rt) override;
  Vec2 preferred_size(float width) const override;
  // Sizes the rect to the sprite's own size (nothing without a sprite).
  void set_native_size();
  static void reflect(Reflection<Image>& r);
};

// A texture made in code (a drawing board, a downloaded picture), drawn through a uv rectangle.
class RawImage : public Graphic {
 public:
  std::shared_ptr<const render::Image> texture;
  render::RectF uv_rect{0, 0, 1, 1};
  void draw(DrawContext& ctx, const RectTransform& rt) override;
  static void reflect(Reflection<RawImage>& r);
};

// A rounded rectangle: solid or gradient fill, an optional outline and a soft drop shadow.
class Panel : public Graphic {
 public:
  float corner_radius = 24;
  bool gradient = false;
  Color gradient_to = Color::white();  // bottom colour (right when horizontal); `color` is the top
  bool horizontal = false;
  float outline_width = 0;
  Color outline_color = Color::black();
  float shadow = 0;  // offset and softness of the drop shadow, canvas units
  Color shadow_color{0, 0, 0, 0.25f};

  void draw(DrawContext& ctx, const RectTransform& rt) override;
  render::RectF drawn_bounds(DrawContext& ctx, const RectTransform& rt) override;
  bool covers_opaquely(const RectTransform& rt, const render::RectF& screen) const override;
  static void reflect(Reflection<Panel>& r);

 private:
  bool top_opaque() const { return color.a * tint.a >= 1 && (!gradient || gradient_to.a >= 1); }
};

}  // namespace engine::ui
