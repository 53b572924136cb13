/*
 * Paints shapes, strokes, pictures and coverage masks into an Image of premultiplied pixels,
 * mostly by source-over blending. The drawing methods limit their work to clip_, multiply the
 * colour by opacity_ (clear excepted), turn geometry into coverage from 0 to 255 and pass scaled
 * pixels to blend or to a two-pixel version that must give equal results. With a record attached
 * they paint nothing and only hash their arguments and note the area touched. Rounded fills share
 * fill_shape, and upright pictures share draw_image_masked; strokes keep scratch buffers in the
 * painter between calls.
 */
#include "engine/render/painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine::render {
namespace {

// Divides by 255 rounded to nearest, without a division. For 200 * 100: 20000 + 128 = 20128, plus
// 20128 >> 8 = 78 gives 20206, and 20206 >> 8 = 78, where 20000 / 255 is 78.43.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The cast keeps the bytes in memory order r, g, b, a. On a little-endian machine alpha is then
// the top byte, which tests such as w >> 24 and the red/blue masks rely on.
inline uint32_t word(Pixel p) { return std::bit_cast<uint32_t>(p); }

inline Pixel pixel(uint32_t w) { return std::bit_cast<Pixel>(w); }

// Every channel of a pixel word times c / 255 (rounded as div255), two channels per multiply
// (red/blue and green/alpha lanes of 16 bits: 255 · 255 + 383 still fits one).
inline uint32_t mul_packed(uint32_t w, uint32_t c) {
  uint32_t rb = (w & 0x00ff00ffu) * c + 0x00800080u;
  uint32_t ga = ((w >> 8) & 0x00ff00ffu) * c + 0x00800080u;
  // The rb lanes are shifted down to the bytes they came from. The ga lanes were shifted down on
  // entry, so their result is already in the right bytes and only needs masking.
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  ga = (ga + ((ga >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
  return rb | ga;
}

// Source-over of a premultiplied word on a word (`inv` = 255 - the source's alpha).
inline uint32_t over_packed(uint32_t d, uint32_t src, uint32_t inv) { return src + mul_packed(d, inv); }

// Source-over for premultiplied pixels.
inline void blend(Pixel& d, Pixel s) {
  if (s.a == 255) {
    d = s;
    return;
  }
  // The sums in over_packed do not carry into the next byte as long as no source channel exceeds
  // its alpha: at alpha 128 a channel is at most 128 and the target's share at most 127.
  d = pixel(over_packed(word(d), word(s), 255u - s.a));
}

inline Pixel scale(Pixel p, uint32_t c) {
  if (c >= 255) return p;
  return pixel(mul_packed(word(p), c));
}

inline uint32_t coverage_byte(float c) {
  if (c <= 0) return 0;
  if (c >= 1) return 255;
  return static_cast<uint32_t>(c * 255.f + 0.5f);
}

// Two pixels' channels as 16-bit lanes (one SSE2 or NEON register): the same lerp and
// source-over as the packed words above, lane for lane (every intermediate fits 16 bits there
// too), two pixels per step.
using Lanes = uint16_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(8)));
constexpr int kLanePixels = 2;

// Copies the words in memory order and widens each byte to 16 bits, so lane 3 and lane 7 are the
// two alphas that alpha_lanes picks.
inline Lanes lanes_of(const uint32_t (&words)[kLanePixels]) {
  Bytes b;
  std::memcpy(&b, words, sizeof b);
  return __builtin_convertvector(b, Lanes);
}

// Vector arithmetic stays in 16 bits, with no widening to int, so f must be 0 to 256: the worst
// sum is 255 * 256 + 128 = 65408.
inline Lanes lerp_lanes(Lanes a, Lanes b, Lanes f) { return (a * (256 - f) + b * f + 128) >> 8; }

// Each lane times c / 255, rounded as div255.
inline Lanes mul_lanes(Lanes x, Lanes c) {
  const Lanes t = x * c + 128;
  return (t + (t >> 8)) >> 8;
}

// Every pixel's alpha (its fourth lane) in all four of its lanes.
inline Lanes alpha_lanes(Lanes v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7); }

// Blends one premultiplied colour over the pixels x0 to x1 - 1. It does no clipping of its own:
// callers pass a range already inside the row. Coverage is applied once, to the colour, so the
// loops need only the target.
void blend_span(Pixel* row, int x0, int x1, Pixel s, uint32_t cov) {
  if (x1 <= x0 || cov == 0) return;
  Pixel p = scale(s, cov);
  if (p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0) return;
  uint32_t src;
  std::memcpy(&src, &p, 4);
  if (p.a == 255) {
    // As plain words, so the compiler writes the run with wide stores.
    uint32_t* words = reinterpret_cast<uint32_t*>(row);
    std::fill(words + x0, words + x1, src);
    return;
  }
  // One colour over a run, two pixels per step in 16-bit lanes; the odd pixel as a packed word.
  const uint32_t inv = 255u - p.a;
  const uint32_t pair[kLanePixels] = {src, src};
  const Lanes src_lanes = lanes_of(pair), inv_lanes = Lanes{} + static_cast<uint16_t>(inv);
  for (; x0 + kLanePixels <= x1; x0 += kLanePixels) {
    uint32_t d[kLanePixels];
    std::memcpy(d, &row[x0], sizeof d);
    const Bytes out = __builtin_convertvector(src_lanes + mul_lanes(lanes_of(d), inv_lanes), Bytes);
    std::memcpy(static_cast<void*>(&row[x0]), &out, sizeof out);
  }
  for (int x = x0; x < x1; ++x) {
    uint32_t d;
    std::memcpy(&d, &row[x], 4);
    const uint32_t out = over_packed(d, src, inv);
    std::memcpy(static_cast<void*>(&row[x]), &out, 4);
  }
}

// Signed distance from a point to a rounded box (negative inside).
inline float rounded_box_distance(float px, float py, float cx, float cy, float hw, float hh, float r) {
  // hw and hh are half the box's sides and r its corner radius; q is measured from the box shrunk
  // by r. With hw = hh = 10 and r = 2, a point 12 right of the centre has qx = 4, qy = -8 and a
  // distance of 4 - 2 = 2.
  float qx = std::fabs(px - cx) - (hw - r);
  float qy = std::fabs(py - cy) - (hh - r);
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

Color apply_opacity(Color c, float o) { return c.with_alpha(c.a * o); }

// A tint applied to premultiplied texels: colour × tint colour × tint alpha, alpha × tint alpha.
struct TexelTint {
  // Factors of 0 to 255. The colour factors include the tint's alpha because texels are
  // premultiplied: white at half alpha gives 128 in all four, which fades a texel evenly.
  uint32_t r, g, b, a;
  bool plain;
  explicit TexelTint(Color t)
      : r(coverage_byte(t.r * t.a)),
        g(coverage_byte(t.g * t.a)),
        b(coverage_byte(t.b * t.a)),
        a(coverage_byte(t.a)),
        plain(r == 255 && g == 255 && b == 255 && a == 255) {}
  Pixel apply(Pixel s) const {
    if (plain) return s;
    return {static_cast<uint8_t>(div255(s.r * r)), static_cast<uint8_t>(div255(s.g * g)),
            static_cast<uint8_t>(div255(s.b * b)), static_cast<uint8_t>(div255(s.a * a))};
  }
};

// a + (b - a) · f / 256 on all four channels at once, two per multiply (red/blue and
// green/alpha lanes of 16 bits: 255 · 256 + 128 still fits one).
inline uint32_t lerp_packed(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  uint32_t rb = ((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f + 0x00800080u) >> 8;
  uint32_t ga = (((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f + 0x00800080u) >> 8;
  return (rb & 0x00ff00ffu) | ((ga & 0x00ff00ffu) << 8);
}

// Bilinear mix of four texels with fractions of 256 across (fx) and down (fy).
inline Pixel bilinear(Pixel a, Pixel b, Pixel c, Pixel d, uint32_t fx, uint32_t fy) {
  return pixel(lerp_packed(lerp_packed(word(a), word(b), fx), lerp_packed(word(c), word(d), fx), fy));
}

// The mask of a picture drawn whole: every pixel shows.
struct Unmasked {
  uint32_t operator()(int, int) const { return 255u; }
};

// One row of an unmasked picture: the same bilinear mix, tint, coverage and blend as the
// general path (equal pixels), two at a time.
void blit_row(const Pixel* r0, const Pixel* r1, uint32_t fy, uint32_t row_cov, const std::vector<int>& col_u,
              const std::vector<uint8_t>& col_cov, int max_x, const TexelTint& tint, Pixel* out) {
  const auto* top = reinterpret_cast<const uint32_t*>(r0);
  const auto* bottom = reinterpret_cast<const uint32_t*>(r1);
  auto* dst = reinterpret_cast<uint32_t*>(out);
  const size_t n = col_u.size();
  const Lanes fy_lanes = Lanes{} + static_cast<uint16_t>(fy);
  Lanes tint_lanes;
  for (int k = 0; k < kLanePixels; ++k) {
    tint_lanes[k * 4] = static_cast<uint16_t>(tint.r), tint_lanes[k * 4 + 1] = static_cast<uint16_t>(tint.g);
    tint_lanes[k * 4 + 2] = static_cast<uint16_t>(tint.b), tint_lanes[k * 4 + 3] = static_cast<uint16_t>(tint.a);
  }
  size_t i = 0;
  for (; i + kLanePixels <= n; i += kLanePixels) {
    uint32_t ta[kLanePixels], tb[kLanePixels], ba[kLanePixels], bb[kLanePixels], d[kLanePixels];
    Lanes fx{}, cov{};
    for (int k = 0; k < kLanePixels; ++k) {
      const int uf = col_u[i + k];
      // col_u counts in 256ths of a texel: 640 is texel 2 with fraction 128. At the picture's last
      // column both neighbours are that column, so no read goes past the row.
      const int ux0 = std::min(uf >> 8, max_x), ux1 = std::min(ux0 + 1, max_x);
      ta[k] = top[ux0], tb[k] = top[ux1], ba[k] = bottom[ux0], bb[k] = bottom[ux1];
      const auto f = static_cast<uint16_t>(uf & 255);
      // Row and column coverage multiply, so a corner pixel half covered each way gets about a
      // quarter. A full row leaves the column's value as it is.
      const auto c = static_cast<uint16_t>(row_cov == 255 ? col_cov[i + k] : div255(row_cov * col_cov[i + k]));
      for (int lane = 0; lane < 4; ++lane) fx[k * 4 + lane] = f, cov[k * 4 + lane] = c;
    }
    const Lanes upper = lerp_lanes(lanes_of(ta), lanes_of(tb), fx);
    // With fy of 0 the lower row has no weight and lerp_lanes would return upper unchanged, so its
    // work is skipped.
    const Lanes w = fy ? lerp_lanes(upper, lerp_lanes(lanes_of(ba), lanes_of(bb), fx), fy_lanes) : upper;
    const Lanes s = mul_lanes(tint.plain ? w : mul_lanes(w, tint_lanes), cov);
    std::memcpy(d, dst + i, sizeof d);
    // Texels with no alpha leave the target alone, as in the general path.
    const Lanes kept = reinterpret_cast<Lanes>(alpha_lanes(w) == 0);
    // Both pixels are computed together, so the blend is worked out even for a texel that shows
    // nothing; the all-ones or zero lanes of kept then choose between old and new.
    const Lanes blended = s + mul_lanes(lanes_of(d), 255 - alpha_lanes(s));
    const Lanes result = (kept & lanes_of(d)) | (~kept & blended);
    const Bytes packed = __builtin_convertvector(result, Bytes);
    std::memcpy(dst + i, &packed, sizeof packed);
  }
  for (; i < n; ++i) {
    const int uf = col_u[i];
    const int ux0 = std::min(uf >> 8, max_x), ux1 = std::min(ux0 + 1, max_x);
    const uint32_t fx = static_cast<uint32_t>(uf & 255);
    const uint32_t w = lerp_packed(lerp_packed(top[ux0], top[ux1], fx), lerp_packed(bottom[ux0], bottom[ux1], fx), fy);
    if ((w >> 24) == 0) continue;
    const uint32_t cov = row_cov == 255 ? col_cov[i] : div255(row_cov * col_cov[i]);
    blend(out[i], scale(tint.apply(pixel(w)), cov));
  }
}

}  // namespace

void PaintRecord::add_bytes(const void* data, std::size_t size) {
  // FNV-1a: fast on the few words a call has, and good enough to tell calls apart.
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Every byte changes the state that the next one meets, so the order of the add calls counts as
  // well as their values.
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
}

// A picture is told by its address and size. Its pixels are not read, so painting into the same
// Image leaves the hash as it was.
void PaintRecord::add(const Image& image) {
  add(reinterpret_cast<std::uintptr_t>(&image));
  add(image.width()), add(image.height());
}

void PaintRecord::touch(const RectI& r) {
  if (r.empty()) return;
  bounds = bounds.empty() ? r
                          : RectI{std::min(bounds.x0, r.x0), std::min(bounds.y0, r.y0), std::max(bounds.x1, r.x1),
                                  std::max(bounds.y1, r.y1)};
}

Painter::Painter(Image& target) : target_(target), clip_{0, 0, target.width(), target.height()} {}

// Drawing methods ask this before painting. With a record attached it hashes the op number, the
// clip and the opacity, notes the clipped area and returns true; the caller then adds its own
// arguments and returns without painting. Op numbers must differ between methods, or two different
// calls with like arguments could hash the same.
bool Painter::recorded(int op, const RectF& area) {
  if (!record_) return false;
  record_->add(op);
  record_->add(clip_);
  record_->add(opacity_);
  record_->touch(RectI::covering(area).intersect(clip_));
  return true;
}

void Painter::push_clip(const RectF& r) {
  clip_stack_.push_back(clip_);
  // Covering grows the rectangle outwards to whole pixels, and the intersection means a nested
  // clip can only narrow the one around it. The old clip is kept so pop_clip can restore it
  // exactly.
  clip_ = clip_.intersect(RectI::covering(r));
}

void Painter::pop_clip() {
  if (clip_stack_.empty()) return;
  clip_ = clip_stack_.back();
  clip_stack_.pop_back();
}

void Painter::clear(Color c) {
  if (recorded(0, clip_.to_f())) return record_->add(c);
  // Pixels are overwritten, not blended, and opacity_ is left out, so a transparent colour really
  // empties the area.
  Pixel p = c.premultiplied();
  for (int y = clip_.y0; y < clip_.y1; ++y) std::fill(target_.row(y) + clip_.x0, target_.row(y) + clip_.x1, p);
}

// Walks the rows of a rounded rectangle: interior runs are filled as spans, only the pixels near
// an edge or a corner get a per-pixel coverage. `paint(y)` returns the row's colour source.
template <class RowPaint>
void Painter::fill_shape(const RectF& r, float radius, RowPaint&& paint, float softness) {
  if (r.empty() || clip_.empty()) return;
  // An ordinary edge is a ramp one pixel wide; softness widens it but cannot go below that, which
  // also keeps inv_soft finite.
  softness = std::max(1.f, softness);
  const float inv_soft = 1 / softness;
  float hw = r.w / 2, hh = r.h / 2;
  // A radius above half the shorter side would make corners overlap; clamped, it gives a capsule,
  // or a circle in a square.
  radius = std::clamp(radius, 0.f, std::min(hw, hh));
  float cx = r.x + hw, cy = r.y + hh;
  // A soft edge reaches half its width outside the rectangle.
  const RectF bound = softness > 1 ? r.inset(-softness / 2) : r;
  int y0 = std::max(clip_.y0, static_cast<int>(std::floor(bound.y)));
  int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(bound.bottom())));
  int xa = std::max(clip_.x0, static_cast<int>(std::floor(bound.x)));
  int xb = std::min(clip_.x1, static_cast<int>(std::ceil(bound.right())));
  if (y0 >= y1 || xa >= xb) return;
  // Per row, only the pixels near the outline get a coverage of their own: between the outer
  // edge (coverage reaches 0) and the inner edge (coverage reaches the row's full value). The
  // run between the inner edges is one span.
  const float edge_in = softness / 2 + 0.5f;
  // edge_in is half the ramp plus half a pixel as margin, so with softness 1 and radius 10 the
  // outer circle has radius 11 and the inner one 9.
  const float r_out = radius + edge_in, r_in = radius - edge_in;
  for (int y = y0; y < y1; ++y) {
    Pixel* row = target_.row(y);
    float py = y + 0.5f;
    float qy = std::fabs(py - cy) - (hh - radius);
    // In the middle run only the top or bottom edge matters, at distance qy - radius. A row whose
    // centre is 0.25 inside the edge, at softness 1, gets 0.75, or 191.
    uint32_t mid_cov = coverage_byte((radius - qy) * inv_soft + 0.5f);
    float outer_half, mid_half;
    if (qy <= 0) {
      outer_half = hw + edge_in;
      mid_half = hw - edge_in;
    } else {
      // Half the width of each circle at this height, added to the straight half-width. With radii
      // 11 and 9 and qy = 6 they are 9.22 and 6.71, so only pixels between need their own
      // coverage. Where qy reaches r_in the inner circle has no width and the root would be of a
      // negative number.
      outer_half = (hw - radius) + std::sqrt(std::max(0.f, r_out * r_out - qy * qy));
      mid_half = (hw - radius) + (qy < r_in ? std::sqrt(r_in * r_in - qy * qy) : 0.f);
    }
    mid_half = std::max(0.f, mid_half);
    auto src = paint(y);
    const int l0 = std::clamp(static_cast<int>(std::floor(cx - outer_half)), xa, xb);
    // Each bound is clamped from the one before, so l0 <= m0 <= m1 <= r1 within xa..xb: no pixel
    // is blended twice, even in a shape too narrow for a middle run.
    const int m0 = std::clamp(static_cast<int>(std::ceil(cx - mid_half)), l0, xb);
    const int m1 = std::clamp(static_cast<int>(std::floor(cx + mid_half)), m0, xb);
    const int r1 = std::clamp(static_cast<int>(std::ceil(cx + outer_half)), m1, xb);
    for (int x = l0; x < m0; ++x) {
      float d = rounded_box_distance(x + 0.5f, py, cx, cy, hw, hh, radius);
      uint32_t c = coverage_byte(0.5f - d * inv_soft);
      if (c) blend(row[x], scale(src.at(x), c));
    }
    src.span(row, m0, m1, mid_cov);
    for (int x = m1; x < r1; ++x) {
      float d = rounded_box_distance(x + 0.5f, py, cx, cy, hw, hh, radius);
      uint32_t c = coverage_byte(0.5f - d * inv_soft);
      if (c) blend(row[x], scale(src.at(x), c));
    }
  }
}

namespace {
// A row source for fill_shape: at gives the colour of one column, span paints the middle run with
// one coverage.
struct SolidRow {
  Pixel p;
  Pixel at(int) const { return p; }
  void span(Pixel* row, int x0, int x1, uint32_t cov) const { blend_span(row, x0, x1, p, cov); }
};
// Looks colours up in a ramp shared by all rows. It holds only a pointer, so the ramp must outlive
// the fill. Columns outside the ramp take its end colour.
struct HorizontalRow {
  const std::vector<Pixel>* ramp;
  int origin;
  Pixel at(int x) const {
    int i = std::clamp(x - origin, 0, static_cast<int>(ramp->size()) - 1);
    return (*ramp)[i];
  }
  void span(Pixel* row, int x0, int x1, uint32_t cov) const {
    for (int x = x0; x < x1; ++x) blend(row[x], scale(at(x), cov));
  }
};
}  // namespace

void Painter::fill_rounded_rect(const RectF& r, float radius, Color c) {
  if (recorded(1, r.inset(-1))) return record_->add(r), record_->add(radius), record_->add(c);
  Pixel p = apply_opacity(c, opacity_).premultiplied();
  if (p.a == 0) return;
  fill_shape(r, radius, [&](int) { return SolidRow{p}; });
}

void Painter::fill_rounded_rect(const RectF& r, float radius, Color c, float softness) {
  if (recorded(2, r.inset(-softness - 1)))
    return record_->add(r), record_->add(radius), record_->add(c), record_->add(softness);
  Pixel p = apply_opacity(c, opacity_).premultiplied();
  if (p.a == 0) return;
  // The soft edge is centred on the outline: half inside, half outside.
  fill_shape(
      r, radius, [&](int) { return SolidRow{p}; }, softness);
}

void Painter::fill_rounded_rect(const RectF& r, float radius, const Gradient& g) {
  if (recorded(3, r.inset(-1)))
    return record_->add(r), record_->add(radius), record_->add(g.from), record_->add(g.to), record_->add(g.horizontal);
  Color from = apply_opacity(g.from, opacity_), to = apply_opacity(g.to, opacity_);
  if (!g.horizontal) {
    fill_shape(r, radius, [&](int y) {
      // The colour is taken at the row's centre: in a rectangle 4 high starting on a whole pixel,
      // the first row gets t = 0.125. A height of 1 or less uses the from colour alone.
      float t = r.h > 1 ? std::clamp((y + 0.5f - r.y) / r.h, 0.f, 1.f) : 0.f;
      return SolidRow{Color::lerp_unclamped(from, to, t).premultiplied()};
    });
    return;
  }
  int origin = static_cast<int>(std::floor(r.x));
  int n = std::max(1, static_cast<int>(std::ceil(r.right())) - origin);
  std::vector<Pixel> ramp(n);
  for (int i = 0; i < n; ++i) {
    float t = r.w > 1 ? std::clamp((origin + i + 0.5f - r.x) / r.w, 0.f, 1.f) : 0.f;
    ramp[i] = Color::lerp_unclamped(from, to, t).premultiplied();
  }
  fill_shape(r, radius, [&](int) { return HorizontalRow{&ramp, origin}; });
}

void Painter::stroke_rounded_rect(const RectF& r, float radius, float thickness, Color c) {
  if (recorded(4, r.inset(-1))) return record_->add(r), record_->add(radius), record_->add(thickness), record_->add(c);
  if (r.empty() || clip_.empty() || thickness <= 0) return;
  Pixel p = apply_opacity(c, opacity_).premultiplied();
  float hw = r.w / 2, hh = r.h / 2;
  radius = std::clamp(radius, 0.f, std::min(hw, hh));
  float cx = r.x + hw, cy = r.y + hh;
  // The ring grows inwards from the rectangle's outline, so the inner corner's radius is smaller
  // by the thickness, and the corner is square once that uses the radius up.
  float inner = std::max(0.f, radius - thickness);
  int y0 = std::max(clip_.y0, static_cast<int>(std::floor(r.y)));
  int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(r.bottom())));
  int x0 = std::max(clip_.x0, static_cast<int>(std::floor(r.x)));
  int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(r.right())));
  // Columns nearer than this to the left or right side may hold a corner or an upright, and get
  // their own coverage. Radius 8 and thickness 2 give ceil(11.5) = 12.
  int band = static_cast<int>(std::ceil(radius + thickness + 1.5f));
  const int inner_x0 = static_cast<int>(std::floor(r.x)) + band,
            inner_x1 = static_cast<int>(std::ceil(r.right())) - band;
  for (int y = y0; y < y1; ++y) {
    Pixel* row = target_.row(y);
    float py = y + 0.5f;
    bool edge_row = py < r.y + band || py > r.bottom() - band;
    auto ring_coverage = [&](float px) {
      float outer = rounded_box_distance(px, py, cx, cy, hw, hh, radius);
      float in = rounded_box_distance(px, py, cx, cy, hw - thickness, hh - thickness, inner);
      // Inside the outer box and outside the inner one: the product is 1 in the body of a thick
      // ring and fades at both outlines.
      return coverage_byte(std::clamp(0.5f - outer, 0.f, 1.f) * std::clamp(0.5f + in, 0.f, 1.f));
    };
    // In a rectangle narrower than two bands mid_end is clamped to mid_start, so the middle run is
    // empty and the two loops cover the row between them.
    const int mid_start = std::clamp(inner_x0, x0, x1), mid_end = std::clamp(inner_x1, mid_start, x1);
    for (int x = x0; x < mid_start; ++x)
      if (uint32_t b = ring_coverage(x + 0.5f)) blend(row[x], scale(p, b));
    // Between the corners a row of the ring has one coverage (top and bottom runs), or none.
    if (edge_row && mid_end > mid_start) blend_span(row, mid_start, mid_end, p, ring_coverage(cx));
    for (int x = mid_end; x < x1; ++x)
      if (uint32_t b = ring_coverage(x + 0.5f)) blend(row[x], scale(p, b));
  }
}

void Painter::fill_circle(Vec2 centre, float radius, Color c) {
  fill_rounded_rect({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, radius, c);
}

void Painter::stroke_polyline(std::span<const Vec2> points, const StrokeStyle& style) {
  if (record_) {
    RectF box = points.empty() ? RectF{} : RectF{points[0].x, points[0].y, 0, 0};
    // united ignores an empty rectangle, so each point is given a tiny size to count.
    for (const Vec2& p : points) box = box.united({p.x, p.y, 0.001f, 0.001f});
    recorded(5, box.inset(-std::max(style.start_width, style.end_width) / 2 - 2));
    for (const Vec2& p : points) record_->add(p);
    record_->add(style.start_width), record_->add(style.end_width);
    record_->add(style.start_color), record_->add(style.end_color);
    if (style.texture) record_->add(*style.texture), record_->add(style.texture_length);
    return;
  }
  if (points.empty() || clip_.empty()) return;
  const size_t n = points.size();
  std::vector<float> along(n, 0.f);
  // Length from the first point to each point; divided by total it gives the 0 to 1 position that
  // colour and width follow.
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + (points[i] - points[i - 1]).length();
  const float total = along.back();
  const float max_radius = std::max(style.start_width, style.end_width) / 2;
  if (max_radius <= 0) return;

  float min_x = points[0].x, max_x = min_x, min_y = points[0].y, max_y = min_y;
  for (const Vec2& p : points) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  }
  const int bx0 = std::max(clip_.x0, static_cast<int>(std::floor(min_x - max_radius - 1)));
  const int by0 = std::max(clip_.y0, static_cast<int>(std::floor(min_y - max_radius - 1)));
  const int bx1 = std::min(clip_.x1, static_cast<int>(std::ceil(max_x + max_radius + 1)));
  const int by1 = std::min(clip_.y1, static_cast<int>(std::ceil(max_y + max_radius + 1)));
  if (bx0 >= bx1 || by0 >= by1) return;
  const int bw = bx1 - bx0, bh = by1 - by0;
  // Coverage of the whole stroke is the maximum over its segments, so joins and overlaps are
  // painted once, and each pixel takes its colour from the segment that covers it most.
  stroke_coverage_.assign(static_cast<size_t>(bw) * bh, 0.f);
  stroke_param_.assign(static_cast<size_t>(bw) * bh, 0.f);
  const Image* texture = style.texture && !style.texture->empty() ? style.texture : nullptr;
  // Across the stroke, 0 on one edge and 1 on the other: where a texture's rows go.
  if (texture) stroke_across_.assign(static_cast<size_t>(bw) * bh, 0.5f);

  auto radius_at = [&](float t) { return (style.start_width + (style.end_width - style.start_width) * t) / 2; };
  auto segment = [&](Vec2 a, Vec2 b, float ta, float tb) {
    float ra = radius_at(ta), rb = radius_at(tb), rm = std::max(ra, rb);
    int sx0 = std::max(bx0, static_cast<int>(std::floor(std::min(a.x, b.x) - rm - 1)));
    int sy0 = std::max(by0, static_cast<int>(std::floor(std::min(a.y, b.y) - rm - 1)));
    int sx1 = std::min(bx1, static_cast<int>(std::ceil(std::max(a.x, b.x) + rm + 1)));
    int sy1 = std::min(by1, static_cast<int>(std::ceil(std::max(a.y, b.y) + rm + 1)));
    Vec2 ab = b - a;
    float len2 = dot(ab, ab);
    for (int y = sy0; y < sy1; ++y) {
      float* cov = stroke_coverage_.data() + static_cast<size_t>(y - by0) * bw - bx0;
      float* par = stroke_param_.data() + static_cast<size_t>(y - by0) * bw - bx0;
      for (int x = sx0; x < sx1; ++x) {
        Vec2 p{x + 0.5f, y + 0.5f};
        // The nearest place on the segment, 0 at a and 1 at b; clamping gives round ends. A
        // segment of no length is treated as its point a, without dividing by zero.
        float u = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        Vec2 q = a + ab * u - p;
        float d = std::sqrt(dot(q, q));
        float rad = ra + (rb - ra) * u;
        // A stroke thinner than a pixel cannot cover one fully: with a radius of 0.25 the coverage
        // stops at 0.5.
        float c = std::min(std::clamp(rad + 0.5f - d, 0.f, 1.f), 2 * rad);
        if (c > cov[x]) {
          cov[x] = c;
          par[x] = ta + (tb - ta) * u;
          if (texture && rad > 0) {
            // The cross product's sign tells the side: with y downwards, a stroke going right has
            // 1 below the line. At radius 4 a pixel 2 below gets 0.5 + 2 / 8 = 0.75.
            const float side = ab.x * (p.y - a.y) - ab.y * (p.x - a.x) < 0 ? -1.f : 1.f;
            stroke_across_[static_cast<size_t>(y - by0) * bw + (x - bx0)] =
                std::clamp(0.5f + side * d / (2 * rad), 0.f, 1.f);
          }
        }
      }
    }
  };
  if (n == 1) {
    segment(points[0], points[0], 0, 0);
  } else {
    for (size_t i = 0; i + 1 < n; ++i) {
      float ta = total > 0 ? along[i] / total : 0, tb = total > 0 ? along[i + 1] / total : 0;
      segment(points[i], points[i + 1], ta, tb);
    }
  }

  const bool one_colour = style.start_color == style.end_color;
  const Pixel solid = apply_opacity(style.start_color, opacity_).premultiplied();
  if (texture) {
    const float width = std::max(style.start_width, style.end_width);
    // The length one copy of the texture takes. Without texture_length its proportions are kept:
    // 64 x 16 texels on a stroke 8 wide repeat every 32 pixels.
    const float repeat = style.texture_length > 0 ? style.texture_length
                                                  : width * static_cast<float>(texture->width()) / texture->height();
    const int tw = texture->width(), th = texture->height();
    for (int y = by0; y < by1; ++y) {
      Pixel* row = target_.row(y);
      const size_t at = static_cast<size_t>(y - by0) * bw;
      for (int i = 0; i < bw; ++i) {
        const uint32_t c = coverage_byte(stroke_coverage_[at + i]);
        if (!c) continue;
        const float distance = stroke_param_[at + i] * total;
        const float u = repeat > 0 ? distance / repeat - std::floor(distance / repeat) : 0;
        const int tx = std::min(tw - 1, static_cast<int>(u * tw));
        const int ty = std::min(th - 1, static_cast<int>(stroke_across_[at + i] * th));
        const Color tint = Color::lerp_unclamped(style.start_color, style.end_color, stroke_param_[at + i]);
        const Color texel = texture->color(tx, ty);
        // Texel and tint are multiplied as straight colours and premultiplied afterwards, as blend
        // expects.
        blend(row[bx0 + i], scale(apply_opacity(texel * tint, opacity_).premultiplied(), c));
      }
    }
    return;
  }
  for (int y = by0; y < by1; ++y) {
    Pixel* row = target_.row(y);
    const float* cov = stroke_coverage_.data() + static_cast<size_t>(y - by0) * bw;
    const float* par = stroke_param_.data() + static_cast<size_t>(y - by0) * bw;
    for (int i = 0; i < bw; ++i) {
      uint32_t c = coverage_byte(cov[i]);
      if (!c) continue;
      Pixel p = one_colour ? solid
                           : apply_opacity(Color::lerp_unclamped(style.start_color, style.end_color, par[i]), opacity_)
                                 .premultiplied();
      blend(row[bx0 + i], scale(p, c));
    }
  }
}

// Paints src's source area into dst, going through the target pixels and looking back for the
// texels of each. mask(x, y) gives a further coverage of 0 to 255 per pixel. Positions along x are
// prepared once per call, since they are the same for every row.
template <class Mask>
void Painter::draw_image_masked(const Image& src, const RectF& source, const RectF& dst, Color tint, Mask&& mask) {
  if (src.empty() || dst.empty() || source.empty() || clip_.empty()) return;
  Color t = apply_opacity(tint, opacity_);
  if (t.a <= 0) return;
  const TexelTint tinted(t);
  int x0 = std::max(clip_.x0, static_cast<int>(std::floor(dst.x)));
  int y0 = std::max(clip_.y0, static_cast<int>(std::floor(dst.y)));
  int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(dst.right())));
  int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(dst.bottom())));
  if (x0 >= x1 || y0 >= y1) return;
  const float sx = source.w / dst.w, sy = source.h / dst.h;
  const float min_u = source.x, max_u = source.right() - 1, min_v = source.y, max_v = source.bottom() - 1;
  const int max_x = src.width() - 1, max_y = src.height() - 1;
  // Fixed point (8 fractional bits) texel coordinates per column, computed once.
  std::vector<int> col_u(static_cast<size_t>(x1 - x0));
  std::vector<uint8_t> col_cov(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    // The half-pixel shifts line up pixel and texel centres. Enlarging 4 texels to 8 pixels from
    // 0, column 2 gives 2.5 * 0.5 - 0.5 = 0.75, stored as 192: a quarter of texel 0 and three
    // quarters of texel 1.
    float u = std::clamp(source.x + (x + 0.5f - dst.x) * sx - 0.5f, std::max(0.f, min_u), std::max(0.f, max_u));
    col_u[x - x0] = static_cast<int>(u * 256.f);
    // The part of this column that dst covers: with dst.x = 2.25, column 2 gets 0.75, or 191. Rows
    // are treated alike below.
    float cov = std::min(x + 1.f, dst.right()) - std::max(static_cast<float>(x), dst.x);
    col_cov[x - x0] = static_cast<uint8_t>(coverage_byte(cov));
  }
  for (int y = y0; y < y1; ++y) {
    float v = std::clamp(source.y + (y + 0.5f - dst.y) * sy - 0.5f, std::max(0.f, min_v), std::max(0.f, max_v));
    int vf = static_cast<int>(v * 256.f);
    int vy0 = std::min(vf >> 8, max_y), vy1 = std::min(vy0 + 1, max_y);
    uint32_t fy = static_cast<uint32_t>(vf & 255);
    float row_cov = std::min(y + 1.f, dst.bottom()) - std::max(static_cast<float>(y), dst.y);
    uint32_t rc = coverage_byte(row_cov);
    const Pixel* r0 = src.row(vy0);
    const Pixel* r1 = src.row(vy1);
    Pixel* out = target_.row(y);
    if constexpr (std::is_same_v<std::decay_t<Mask>, Unmasked>) {
      blit_row(r0, r1, fy, rc, col_u, col_cov, max_x, tinted, out + x0);
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      int uf = col_u[x - x0];
      int ux0 = std::min(uf >> 8, max_x), ux1 = std::min(ux0 + 1, max_x);
      uint32_t fx = static_cast<uint32_t>(uf & 255);
      Pixel s = bilinear(r0[ux0], r0[ux1], r1[ux0], r1[ux1], fx, fy);
      if (s.a == 0) continue;
      // The mask after the texel: a radial fill's angle is not worth working out where the
      // picture is transparent anyway.
      uint32_t m = mask(x, y);
      if (!m) continue;
      s = tinted.apply(s);
      uint32_t cov = div255(div255(rc * col_cov[x - x0]) * m);
      blend(out[x], scale(s, cov));
    }
  }
}

void Painter::draw_image(const Image& src, const RectF& source, const RectF& dst, Color tint) {
  if (recorded(6, dst.inset(-1))) return record_->add(src), record_->add(source), record_->add(dst), record_->add(tint);
  draw_image_masked(src, source, dst, tint, Unmasked{});
}

void Painter::draw_image(const Image& src, const RectF& dst, Color tint) {
  draw_image(src, {0, 0, static_cast<float>(src.width()), static_cast<float>(src.height())}, dst, tint);
}

void Painter::draw_sliced(const Image& src, const Insets& b, const RectF& dst, Color tint, float border_scale) {
  if (recorded(7, dst.inset(-1))) {
    record_->add(src), record_->add(dst), record_->add(tint), record_->add(border_scale);
    return record_->add(b.left), record_->add(b.top), record_->add(b.right), record_->add(b.bottom);
  }
  const float w = static_cast<float>(src.width()), h = static_cast<float>(src.height());
  // Corners shrink together when the target is smaller than the two borders.
  float s = border_scale;
  // Borders of 20 and 20 in a target 30 wide give s = 0.75, so 15 each. One s serves both
  // directions, which keeps the corners' proportions; the max avoids dividing by zero.
  if ((b.left + b.right) * s > dst.w) s = dst.w / std::max(1.f, b.left + b.right);
  if ((b.top + b.bottom) * s > dst.h) s = std::min(s, dst.h / std::max(1.f, b.top + b.bottom));
  // Seams on whole pixels, so neighbouring pieces do not blend their shared edge twice.
  const float sxs[4] = {0, b.left, w - b.right, w};
  const float sys[4] = {0, b.top, h - b.bottom, h};
  const float dxs[4] = {dst.x, std::round(dst.x + b.left * s), std::round(dst.right() - b.right * s), dst.right()};
  const float dys[4] = {dst.y, std::round(dst.y + b.top * s), std::round(dst.bottom() - b.bottom * s), dst.bottom()};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      RectF so{sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j]};
      RectF de{dxs[i], dys[j], dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]};
      // A border of zero, or a middle squeezed out by the corners, leaves an empty piece, which is
      // skipped.
      if (!so.empty() && !de.empty()) draw_image(src, so, de, tint);
    }
}

void Painter::draw_filled(const Image& src, const RectF& dst, const FillSpec& fill, Color tint) {
  if (recorded(8, dst.inset(-1))) {
    record_->add(src), record_->add(dst), record_->add(tint);
    return record_->add(fill.method), record_->add(fill.amount), record_->add(fill.reversed);
  }
  const float amount = std::clamp(fill.amount, 0.f, 1.f);
  if (amount <= 0) return;
  const float w = static_cast<float>(src.width()), h = static_cast<float>(src.height());
  switch (fill.method) {
    case FillMethod::Horizontal: {
      // Source and target are cut by the same share, so the picture is uncovered and not squeezed:
      // at 0.25, 25 of 100 texels go to 50 of 200 pixels. Reversed keeps the right-hand part.
      float sw = w * amount, dw = dst.w * amount;
      if (!fill.reversed)
        draw_image(src, {0, 0, sw, h}, {dst.x, dst.y, dw, dst.h}, tint);
      else
        draw_image(src, {w - sw, 0, sw, h}, {dst.right() - dw, dst.y, dw, dst.h}, tint);
      return;
    }
    case FillMethod::Vertical: {
      float sh = h * amount, dh = dst.h * amount;
      if (!fill.reversed)
        draw_image(src, {0, h - sh, w, sh}, {dst.x, dst.bottom() - dh, dst.w, dh}, tint);
      else
        draw_image(src, {0, 0, w, sh}, {dst.x, dst.y, dst.w, dh}, tint);
      return;
    }
    case FillMethod::Radial360: {
      const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
      const float limit = amount * 2 * std::numbers::pi_v<float>;
      const bool reversed = fill.reversed;
      draw_image_masked(src, {0, 0, w, h}, dst, tint, [=](int x, int y) -> uint32_t {
        // A full circle has no sweep edge; the soft edge below would otherwise fade pixels just
        // before twelve o'clock.
        if (amount >= 1) return 255;
        float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        // Mirroring left and right turns the clockwise sweep into a counter-clockwise one.
        if (reversed) dx = -dx;
        // Angle clockwise from twelve o'clock, 0..2π.
        float a = std::atan2(dx, -dy);
        if (a < 0) a += 2 * std::numbers::pi_v<float>;
        // The radius turns the angle left into a length along the arc, so the edge stays about a
        // pixel soft at any distance; near the centre it is held at 1.
        float r = std::max(1.f, std::sqrt(dx * dx + dy * dy));
        float edge = (limit - a) * r;  // distance in pixels to the sweep's edge (approximate)
        return coverage_byte(std::clamp(edge + 0.5f, 0.f, 1.f));
      });
      return;
    }
  }
}

void Painter::draw_image_transformed(const Image& src, const RectI& region, const Affine2& to_target, Color tint) {
  if (recorded(9, region.to_f().mapped(to_target).inset(-1)))
    return record_->add(src), record_->add(region), record_->add(to_target), record_->add(tint);
  const RectI from = region.intersect({0, 0, src.width(), src.height()});
  if (from.empty() || clip_.empty()) return;
  // Texel coordinates are reckoned from the row's column 0, whatever the clip and the region,
  // so that a pixel comes out the same however much around it is painted (a repainted region
  // matches a full repaint).
  const RectI to = RectI::covering(from.to_f().mapped(to_target)).intersect(clip_);
  if (to.empty()) return;
  Color t = apply_opacity(tint, opacity_);
  if (t.a <= 0) return;
  const TexelTint tinted(t);
  const Affine2 back = to_target.inverse();
  const Vec2 step = back.apply_vector({1, 0});
  // The columns where lo <= f0 + k·t < hi, as a range of whole pixels,
  // grown or shrunk by a pixel or two to stay on the safe side of rounding.
  auto columns = [&](float f0, float k, float lo, float hi, bool grow, int& a, int& b) {
    float t0 = -1e9f, t1 = 1e9f;
    if (std::fabs(k) > 1e-7f) {
      // Solves for the columns that meet the two bounds. With f0 = -3, a step of 0.5 and bounds 0
      // and 4 the range is 6 to 14; grown it is 5 to 15, shrunk 8 to 12, as far as the clamp
      // allows. A negative step swaps the ends.
      t0 = (lo - f0) / k, t1 = (hi - f0) / k;
      if (t0 > t1) std::swap(t0, t1);
    } else if (f0 < lo || f0 >= hi) {
      t0 = 1, t1 = 0;
    }
    const int n = to.x1;
    a = std::clamp(static_cast<int>(std::floor(t0)) + (grow ? -1 : 2), 0, n);
    b = std::clamp(static_cast<int>(std::ceil(t1)) + (grow ? 1 : -2), a, n);
  };
  const float u0 = static_cast<float>(from.x0), u1 = static_cast<float>(from.x1);
  const float v0 = static_cast<float>(from.y0), v1 = static_cast<float>(from.y1);
  const int lo = to.x0, hi = to.x1;
  for (int y = to.y0; y < to.y1; ++y) {
    Pixel* out = target_.row(y);
    // Texel coordinates of the pixel centres step by a constant along the row.
    const Vec2 s0 = back.apply({0.5f, y + 0.5f}) - Vec2{0.5f, 0.5f};
    // Where any of a pixel's four texels lies in the region, and where all of them do.
    int ua, ub, va, vb, ia, ib, ja, jb;
    // Grown ranges may take in columns that show nothing, since edge checks each texel; the shrunk
    // ones must not hold a column lacking a neighbour, since the inner loop does not check.
    columns(s0.x, step.x, u0 - 1, u1, true, ua, ub);
    columns(s0.y, step.y, v0 - 1, v1, true, va, vb);
    columns(s0.x, step.x, u0, u1 - 1, false, ia, ib);
    columns(s0.y, step.y, v0, v1 - 1, false, ja, jb);
    const int outer_a = std::max(ua, va), outer_b = std::min(ub, vb);
    if (from.x1 - from.x0 < 2 || from.y1 - from.y0 < 2) ia = ib = ja = jb = 0;  // no texel has all four neighbours
    // The inner range is held inside the outer one, so the left edge, the inner run and the right
    // edge follow on without overlap.
    const int inner_a = std::clamp(std::max(ia, ja), outer_a, std::max(outer_a, outer_b));
    const int inner_b = std::clamp(std::min(ib, jb), inner_a, std::max(inner_a, outer_b));
    auto put = [&](int t, Pixel p) {
      if (p.a != 0) blend(out[t], tinted.apply(p));  // premultiplied: no alpha, no colour
    };
    // Near the region's edges: texels outside it are transparent.
    auto edge = [&](int t) {
      const Vec2 s = s0 + step * static_cast<float>(t);
      const float fu = std::floor(s.x), fv = std::floor(s.y);
      const int u = static_cast<int>(fu), v = static_cast<int>(fv);
      auto texel = [&](int x, int yy) {
        return x >= from.x0 && x < from.x1 && yy >= from.y0 && yy < from.y1 ? src.at(x, yy) : Pixel{};
      };
      const uint32_t fx = static_cast<uint32_t>((s.x - fu) * 256.f), fy = static_cast<uint32_t>((s.y - fv) * 256.f);
      put(t, bilinear(texel(u, v), texel(u + 1, v), texel(u, v + 1), texel(u + 1, v + 1), fx, fy));
    };
    for (int t = std::max(outer_a, lo); t < std::min(inner_a, hi); ++t) edge(t);
    const int inner_start = std::max(inner_a, lo), inner_end = std::min(inner_b, hi);
    if (inner_end > inner_start) {
      // Inside, all four texels exist: 16.16 fixed point steps, packed arithmetic, no checks
      // but a clamp that only guards against rounding at the ends.
      const int32_t du = static_cast<int32_t>(step.x * 65536.f), dv = static_cast<int32_t>(step.y * 65536.f);
      // Whole steps from column 0 (in unsigned arithmetic, which wraps where it must).
      const auto steps = static_cast<uint32_t>(inner_start);
      int32_t us = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(s0.x * 65536.f)) +
                                        static_cast<uint32_t>(du) * steps);
      int32_t vs = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(s0.y * 65536.f)) +
                                        static_cast<uint32_t>(dv) * steps);
      // The highest place allowed still has a right neighbour in the region: for x1 = 64 it is
      // texel 62 with fraction 255, reading 62 and 63. The same holds for rows.
      const int32_t u_min = from.x0 << 16, u_max = ((from.x1 - 1) << 16) - 1;
      const int32_t v_min = from.y0 << 16, v_max = ((from.y1 - 1) << 16) - 1;
      const int stride = src.width();
      const Pixel* base = src.row(0);
      for (int t = inner_start; t < inner_end; ++t, us += du, vs += dv) {
        const int32_t uc = std::clamp(us, u_min, u_max), vc = std::clamp(vs, v_min, v_max);
        // The upper 16 bits are the whole texel. The picture's rows lie one after another, so
        // stride steps to the row below.
        const Pixel* r0 = base + static_cast<std::ptrdiff_t>(vc >> 16) * stride + (uc >> 16);
        const uint32_t fx = (static_cast<uint32_t>(uc) >> 8) & 255u, fy = (static_cast<uint32_t>(vc) >> 8) & 255u;
        const uint32_t w = lerp_packed(lerp_packed(word(r0[0]), word(r0[1]), fx),
                                       lerp_packed(word(r0[stride]), word(r0[stride + 1]), fx), fy);
        if (w == 0) continue;
        if (tinted.plain)
          out[t] = pixel(over_packed(word(out[t]), w, 255u - (w >> 24)));
        else
          put(t, pixel(w));
      }
    }
    for (int t = std::max({inner_b, outer_a, lo}); t < std::min(outer_b, hi); ++t) edge(t);
  }
}

void Painter::draw_mask(const uint8_t* mask, int width, int height, int stride, int x, int y, Color c) {
  if (recorded(10, RectF{float(x), float(y), float(width), float(height)})) {
    // Only the mask's address is hashed, not its bytes.
    record_->add(reinterpret_cast<std::uintptr_t>(mask));
    return record_->add(width), record_->add(height), record_->add(stride), record_->add(x), record_->add(y),
           record_->add(c);
  }
  Pixel p = apply_opacity(c, opacity_).premultiplied();
  if (p.a == 0) return;
  int x0 = std::max(clip_.x0, x), y0 = std::max(clip_.y0, y);
  int x1 = std::min(clip_.x1, x + width), y1 = std::min(clip_.y1, y + height);
  for (int yy = y0; yy < y1; ++yy) {
    // Shifted back by x so that m is indexed by the target column; stride is the distance between
    // mask rows and may exceed width.
    const uint8_t* m = mask + static_cast<size_t>(yy - y) * stride - x;
    Pixel* row = target_.row(yy);
    for (int xx = x0; xx < x1; ++xx)
      if (m[xx]) blend(row[xx], scale(p, m[xx]));
  }
}

}  // namespace engine::render
