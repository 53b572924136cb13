/*
 * Draws a canvas's sprites, raw textures and rounded panels through the painter. A draw takes its
 * rectangle in screen pixels from the RectTransform and its colour from final_color, which already
 * holds the tint and the group alpha, then passes both to the painter. Sizes kept in canvas units,
 * such as radii and shadows, are multiplied by canvas_scale first. The panel also reports how far
 * its drawing reaches, and that reach has to be kept in step with the shadow numbers in its draw.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Image::draw(DrawContext& ctx, const RectTransform& rt) {
  render::RectF r = rt.screen_rect();
  Color c = final_color(ctx);
  if (c.a <= 0) return;
  // Without a picture the image is a flat block of its colour, and type, fill_amount and
  // preserve_aspect have no effect.
  if (!sprite || !sprite->image) {
    ctx.painter.fill_rect(r, c);
    return;
  }
  const render::Image& img = *sprite->image;
  // Shrinks the rectangle to the picture's proportions and centres it. A 200 by 100 picture has
  // aspect 2; in a 300 by 100 rectangle 3 is more than 2, so w becomes 200 and x moves right by
  // 50. A sliced image keeps the whole rectangle.
  if (preserve_aspect && type != ImageType::Sliced) {
    float aspect = static_cast<float>(img.width()) / img.height();
    if (r.w / r.h > aspect) {
      float w = r.h * aspect;
      r = {r.x + (r.w - w) / 2, r.y, w, r.h};
    } else {
      float h = r.w / aspect;
      r = {r.x, r.y + (r.h - h) / 2, r.w, h};
    }
  }
  switch (type) {
    case ImageType::Simple:
      ctx.painter.draw_image(img, r, c);
      break;
    case ImageType::Sliced:
      // The last argument scales the border to screen pixels: border_scale 1 on a canvas scale of
      // 2 gives 2 with pixels_per_unit 1, and 1 with pixels_per_unit 2.
      ctx.painter.draw_sliced(img, sprite->border, r, c, border_scale * rt.canvas_scale() / sprite->pixels_per_unit);
      break;
    case ImageType::Filled:
      ctx.painter.draw_filled(img, r, {fill_method, fill_amount, fill_reversed}, c);
      break;
  }
}

// The offered width is ignored. Without a picture the answer is the rect's present size, or zero
// when there is no rect.
Vec2 Image::preferred_size(float) const {
  if (sprite && sprite->image) return sprite->size();
  return rect_transform() ? rect_transform()->size() : Vec2{};
}

void Image::set_native_size() {
  RectTransform* rt = rect_transform();
  if (!rt || !sprite || !sprite->image) return;
  rt->set_size(sprite->size());
}

void Image::reflect(Reflection<Image>& r) {
  r.inherit<Graphic>()
      .field("sprite", &Image::sprite)
      .field("type", &Image::type)
      .field("fill_amount", &Image::fill_amount)
      .field("fill_method", &Image::fill_method)
      .field("fill_reversed", &Image::fill_reversed)
      .field("border_scale", &Image::border_scale)
      .field("preserve_aspect", &Image::preserve_aspect);
}

void RawImage::reflect(Reflection<RawImage>& r) { r.inherit<Graphic>(); }

void RawImage::draw(DrawContext& ctx, const RectTransform& rt) {
  Color c = final_color(ctx);
  if (!texture || c.a <= 0) {
    return;
  }
  float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
  // uv_rect holds fractions of the texture, and the painter wants pixels: on a 256 pixel wide
  // texture, x 0.5 and w 0.5 become 128 and 128.
  ctx.painter.draw_image(*texture, {uv_rect.x * w, uv_rect.y * h, uv_rect.w * w, uv_rect.h * h}, rt.screen_rect(), c);
}

void Panel::draw(DrawContext& ctx, const RectTransform& rt) {
  render::RectF r = rt.screen_rect();
  float s = rt.canvas_scale();
  float radius = corner_radius * s;
  if (shadow > 0) {
    Color sc = shadow_color;
    sc.a *= ctx.alpha * tint.a * color.a;
    // A soft-edged copy of the panel, lower down. An opaque panel hides the shadow's middle, so
    // only the bands around the panel are painted.
    float soft = shadow * s;
    render::RectF sr{r.x - soft * 0.3f, r.y + soft * 0.5f, r.w + soft * 0.6f, r.h + soft * 0.3f};
    // The middle of a rounded corner lies about 0.293 of the radius in from both sides, so an
    // inset of 0.3 of the radius plus a pixel keeps the hole's square corners under the panel. A
    // radius of 24 gives 8.2.
    if (top_opaque()) {
      // On whole pixels, so that neighbouring bands do not both paint the row they share.
      const render::RectF in = r.inset(radius * 0.3f + 1);
      const float hx = std::ceil(in.x), hy = std::ceil(in.y);
      const render::RectF hole{hx, hy, std::floor(in.right()) - hx, std::floor(in.bottom()) - hy};
      // The top and bottom bands take the full width and the side bands only the hole's height, so
      // the corners are not blended twice. The extra soft on the outer sides leaves room for the
      // blurred edge.
      const render::RectF bands[4] = {{sr.x - soft, sr.y - soft, sr.w + 2 * soft, hole.y - sr.y + soft},
                                      {sr.x - soft, hole.bottom(), sr.w + 2 * soft, sr.bottom() + soft - hole.bottom()},
                                      {sr.x - soft, hole.y, hole.x - sr.x + soft, hole.h},
                                      {hole.right(), hole.y, sr.right() + soft - hole.right(), hole.h}};
      for (const render::RectF& band : bands) {
        if (band.empty()) continue;
        ctx.painter.push_clip(band);
        ctx.painter.fill_rounded_rect(sr, radius + soft / 2, sc, soft);
        ctx.painter.pop_clip();
      }
    } else {
      ctx.painter.fill_rounded_rect(sr, radius + soft / 2, sc, soft);
    }
  }
  Color top = final_color(ctx);
  if (gradient) {
    // final_color works from `color` alone, so the far end of the gradient gets the tint and the
    // group alpha here.
    Color bottom = gradient_to * tint;
    bottom.a *= ctx.alpha;
    ctx.painter.fill_rounded_rect(r, radius, render::Gradient{top, bottom, horizontal});
  } else {
    ctx.painter.fill_rounded_rect(r, radius, top);
  }
  if (outline_width > 0) {
    Color oc = outline_color;
    oc.a *= ctx.alpha * tint.a;
    ctx.painter.stroke_rounded_rect(r, radius, outline_width * s, oc);
  }
}

render::RectF Panel::drawn_bounds(DrawContext&, const RectTransform& rt) {
  // The shadow reaches out by its softness around its offset copy of the panel.
  float soft = shadow * rt.canvas_scale();
  // The furthest reach is downward: 0.5 for the offset, 0.3 for the extra height and 1 for the
  // blur make 1.8 times soft, which 2 covers.
  return rt.screen_rect().inset(-2 * soft);
}

bool Panel::covers_opaquely(const RectTransform& rt, const render::RectF& screen) const {
  const render::RectF& r = rt.screen_rect();
  // Rounded corners leave pixels unpainted, so a positive radius rules the panel out. The edges
  // may coincide: a panel exactly as large as the screen still counts.
  return corner_radius <= 0 && top_opaque() && r.x <= screen.x && r.y <= screen.y && r.right() >= screen.right() &&
         r.bottom() >= screen.bottom();
}

void Panel::reflect(Reflection<Panel>& r) {
  r.inherit<Graphic>()
      .field("corner_radius", &Panel::corner_radius)
      .field("gradient", &Panel::gradient)
      .field("gradient_to", &Panel::gradient_to)
      .field("outline_width", &Panel::outline_width)
      .field("horizontal", &Panel::horizontal)
      .field("outline_color", &Panel::outline_color)
      .field("shadow", &Panel::shadow)
      .field("shadow_color", &Panel::shadow_color);
}

}  // namespace engine::ui
