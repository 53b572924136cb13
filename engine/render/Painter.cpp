/*
 * Computes how much of a target pixel a shape, stroke, picture or mask covers, scales a
 * premultiplied colour by that coverage and composites it source-over with packed integer
 * arithmetic. Fills share fillShape, which gets its colours from a small row object; upright
 * pictures share drawImageMasked, which asks a callable for one more coverage factor; strokes,
 * rotated pictures and glyph masks have loops of their own. The loops are bounded by clip_, which
 * starts as the whole target and is narrowed by pushClip until popClip restores it. Draw calls
 * fold opacity_ into the straight colour or tint before premultiplying, while clear writes its
 * colour without it.
 */
#include "engine/render/Painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine::render {
namespace {

// Divides by 255 with rounding but without a division, for x up to the product of two bytes. For
// 255 · 128 = 32640: adding 128 gives 32768, its high byte 128 is added, and the shift leaves 128.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The packed helpers rely on the byte order this yields: on a little-endian machine red is the
// lowest byte and alpha the highest. Pixel must stay exactly four bytes for the cast to compile.
inline uint32_t word(Pixel p) { return std::bit_cast<uint32_t>(p); }

inline Pixel pixel(uint32_t w) { return std::bit_cast<Pixel>(w); }

// Every channel of a pixel word times c / 255 (rounded as div255), two channels per multiply
// (red/blue and green/alpha lanes of 16 bits: 255 · 255 + 383 still fits one).
inline uint32_t mulPacked(uint32_t w, uint32_t c) {
  // The 0x0080 in each lane is div255's +128, done for two channels in one addition.
  uint32_t rb = (w & 0x00ff00ffu) * c + 0x00800080u;
  uint32_t ga = ((w >> 8) & 0x00ff00ffu) * c + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  // Green and alpha were shifted down for the multiply, so their results, sitting in the upper
  // byte of each lane, are already where the word needs them. That is why the shift back by 8 seen
  // for red and blue is missing here.
  ga = (ga + ((ga >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
  return rb | ga;
}

// Source-over of a premultiplied word on a word (`inv` = 255 - the source's alpha).
inline uint32_t overPacked(uint32_t d, uint32_t src, uint32_t inv) { return src + mulPacked(d, inv); }

// Source-over for premultiplied pixels.
inline void blend(Pixel& d, Pixel s) {
  if (s.a == 255) {
    d = s;
    return;
  }
  // The packed sum cannot carry into the next channel as long as the source is premultiplied: a
  // channel is at most s.a and the scaled destination at most 255 - s.a.
  d = pixel(overPacked(word(d), word(s), 255u - s.a));
}

// Coverage multiplies all four channels alike, because the pixel is premultiplied; scaling alpha
// alone would leave colour brighter than its alpha allows.
inline Pixel scale(Pixel p, uint32_t c) {
  if (c >= 255) return p;
  return pixel(mulPacked(word(p), c));
}

// Rounds to nearest after clamping, so 0.5 becomes 128 and values outside 0..1 become exactly 0 or
// 255, which callers test to skip or shortcut work.
inline uint32_t coverageByte(float c) {
  if (c <= 0) return 0;
  if (c >= 1) return 255;
  return static_cast<uint32_t>(c * 255.f + 0.5f);
}

// Blends one colour at one coverage over the half-open run x0..x1. The caller must already have
// clipped the run to the row.
void blendSpan(Pixel* row, int x0, int x1, Pixel s, uint32_t cov) {
  if (x1 <= x0 || cov == 0) return;
  Pixel p = scale(s, cov);
  // A faint colour can round away entirely: alpha 1 at coverage 100 gives 228 >> 8 = 0, so the run
  // would not change.
  if (p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0) return;
  uint32_t src;
  std::memcpy(&src, &p, 4);
  if (p.a == 255) {
    // As plain words, so the compiler writes the run with wide stores.
    uint32_t* words = reinterpret_cast<uint32_t*>(row);
    std::fill(words + x0, words + x1, src);
    return;
  }
  // One colour over a run: two channels per multiply (red/blue and green/alpha lanes).
  const uint32_t inv = 255u - p.a;
  for (int x = x0; x < x1; ++x) {
    uint32_t d;
    std::memcpy(&d, &row[x], 4);
    const uint32_t out = overPacked(d, src, inv);
    std::memcpy(static_cast<void*>(&row[x]), &out, 4);
  }
}

// Signed distance from a point to a rounded box (negative inside).
inline float roundedBoxDistance(float px, float py, float cx, float cy, float hw, float hh, float r) {
  // The box is shrunk by r, so q is the offset from the nearest corner centre. Beyond both axes
  // the distance is to that centre, otherwise the larger axis decides, and subtracting r moves the
  // outline back out. With hw = hh = 10 and r = 4, a point 10 to the right of the centre has q =
  // (4, -6) and distance 4 - 4 = 0.
  float qx = std::fabs(px - cx) - (hw - r);
  float qy = std::fabs(py - cy) - (hh - r);
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Works on straight colour, so only alpha changes; it has to run before premultiplied(), which
// then carries the fade into the colour channels.
Color applyOpacity(Color c, float o) { return c.with_alpha(c.a * o); }

// A tint applied to premultiplied texels: colour × tint colour × tint alpha, alpha × tint alpha.
struct TexelTint {
  uint32_t r, g, b, a;
  // True when all four factors round to 255 (opaque white at full opacity), which lets apply and
  // the transformed inner loop skip the multiplications.
  bool plain;
  explicit TexelTint(Color t)
      : r(coverageByte(t.r * t.a)), g(coverageByte(t.g * t.a)), b(coverageByte(t.b * t.a)), a(coverageByte(t.a)),
        plain(r == 255 && g == 255 && b == 255 && a == 255) {}
  Pixel apply(Pixel s) const {
    if (plain) return s;
    return {static_cast<uint8_t>(div255(s.r * r)), static_cast<uint8_t>(div255(s.g * g)),
            static_cast<uint8_t>(div255(s.b * b)), static_cast<uint8_t>(div255(s.a * a))};
  }
};

// a + (b - a) · f / 256 on all four channels at once, two per multiply (red/blue and
// green/alpha lanes of 16 bits: 255 · 256 + 128 still fits one).
inline uint32_t lerpPacked(uint32_t a, uint32_t b, uint32_t f) {
  // The weights add up to 256, so f = 0 returns a unchanged, and f = 128 between 0 and 255 gives
  // (32640 + 128) >> 8 = 128.
  const uint32_t g = 256 - f;
  uint32_t rb = ((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f + 0x00800080u) >> 8;
  uint32_t ga = (((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f + 0x00800080u) >> 8;
  return (rb & 0x00ff00ffu) | ((ga & 0x00ff00ffu) << 8);
}



// Bilinear mix of four texels with fractions of 256 across (fx) and down (fy).
inline Pixel bilinear(Pixel a, Pixel b, Pixel c, Pixel d, uint32_t fx, uint32_t fy) {
  // Mixing premultiplied texels keeps a transparent neighbour from bleeding its colour into the
  // edge of a picture.
  return pixel(lerpPacked(lerpPacked(word(a), word(b), fx), lerpPacked(word(c), word(d), fx), fy));
}

}  // namespace

// Holds a reference, so the image must outlive the painter. The size is read only here; the clip
// does not follow a later change of the image's dimensions.
Painter::Painter(Image& target) : target_(target), clip_{0, 0, target.width(), target.height()} {}

// Saves the old clip before narrowing it, so each push needs one matching popClip.
void Painter::pushClip(const RectF& r) {
  clipStack_.push_back(clip_);
  clip_ = clip_.intersect(RectI::covering(r));
}

void Painter::popClip() {
  // An unmatched pop leaves the current clip as it is.
  if (clipStack_.empty()) return;
  clip_ = clipStack_.back();
  clipStack_.pop_back();
}

// Overwrites instead of blending, so a transparent colour really erases, but only inside the clip.
void Painter::clear(Color c) {
  Pixel p = c.premultiplied();
  for (int y = clip_.y0; y < clip_.y1; ++y) std::fill(target_.row(y) + clip_.x0, target_.row(y) + clip_.x1, p);
}

// Walks the rows of a rounded rectangle: interior runs are filled as spans, only the pixels near
// an edge or a corner get a per-pixel coverage. `paint(y)` returns the row's colour source.
template <class RowPaint>
void Painter::fillShape(const RectF& r, float radius, RowPaint&& paint, float softness) {
  if (r.empty() || clip_.empty()) return;
  // One pixel is the least width of the edge ramp and gives ordinary anti-aliasing; smaller values
  // would also make invSoft blow up.
  softness = std::max(1.f, softness);
  const float invSoft = 1 / softness;
  float hw = r.w / 2, hh = r.h / 2;
  // A radius above half the shorter side would make the corners overlap. A 100 × 20 shape asked
  // for radius 50 gets 10 and becomes a capsule.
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
  const float edgeIn = softness / 2 + 0.5f;
  // The corner arcs that bound the ramp. For radius 8 and softness 1, rOut is 9 and rIn 7. With a
  // small radius rIn is negative, and the test qy < rIn below then fails for corner rows instead
  // of squaring a negative radius.
  const float rOut = radius + edgeIn, rIn = radius - edgeIn;
  for (int y = y0; y < y1; ++y) {
    Pixel* row = target_.row(y);
    float py = y + 0.5f;
    float qy = std::fabs(py - cy) - (hh - radius);
    // Coverage in the middle of the row, where only the top or bottom edge matters. With radius 4
    // and a top edge crossing the row's centre, qy is 4 and the result is 0.5, so 128.
    uint32_t midCov = coverageByte((radius - qy) * invSoft + 0.5f);
    float outerHalf, midHalf;
    // Rows between the corner centres meet the straight sides; the others meet the arcs, whose
    // half width at height qy comes from Pythagoras.
    if (qy <= 0) {
      outerHalf = hw + edgeIn;
      midHalf = hw - edgeIn;
    } else {
      outerHalf = (hw - radius) + std::sqrt(std::max(0.f, rOut * rOut - qy * qy));
      midHalf = (hw - radius) + (qy < rIn ? std::sqrt(rIn * rIn - qy * qy) : 0.f);
    }
    // Shapes narrower than the ramp have no inner run. The middle collapses to the centre and the
    // pixels go through the per-pixel loops.
    midHalf = std::max(0.f, midHalf);
    // Asked once per row, which is why a vertical gradient costs one colour per row.
    auto src = paint(y);
    // Each bound is clamped against the one before it, so xa ≤ l0 ≤ m0 ≤ m1 ≤ r1 ≤ xb. The three
    // runs never overlap, and no translucent pixel is blended twice.
    const int l0 = std::clamp(static_cast<int>(std::floor(cx - outerHalf)), xa, xb);
    const int m0 = std::clamp(static_cast<int>(std::ceil(cx - midHalf)), l0, xb);
    const int m1 = std::clamp(static_cast<int>(std::floor(cx + midHalf)), m0, xb);
    const int r1 = std::clamp(static_cast<int>(std::ceil(cx + outerHalf)), m1, xb);
    for (int x = l0; x < m0; ++x) {
      float d = roundedBoxDistance(x + 0.5f, py, cx, cy, hw, hh, radius);
      // Half coverage lies on the outline itself, rising to full half a softness inside and
      // falling to none half a softness outside.
      uint32_t c = coverageByte(0.5f - d * invSoft);
      if (c) blend(row[x], scale(src.at(x), c));
    }
    src.span(row, m0, m1, midCov);
    for (int x = m1; x < r1; ++x) {
      float d = roundedBoxDistance(x + 0.5f, py, cx, cy, hw, hh, radius);
      uint32_t c = coverageByte(0.5f - d * invSoft);
      if (c) blend(row[x], scale(src.at(x), c));
    }
  }
}

namespace {
// A row source for fillShape: at serves the edge pixels, span the interior run with its shared
// coverage.
struct SolidRow {
  Pixel p;
  Pixel at(int) const { return p; }
  void span(Pixel* row, int x0, int x1, uint32_t cov) const { blendSpan(row, x0, x1, p, cov); }
};
// The ramp is borrowed, not copied, so it must live until fillShape returns.
struct HorizontalRow {
  const std::vector<Pixel>* ramp;
  int origin;
  Pixel at(int x) const {
    // Columns outside the ramp repeat its first or last colour.
    int i = std::clamp(x - origin, 0, static_cast<int>(ramp->size()) - 1);
    return (*ramp)[i];
  }
  void span(Pixel* row, int x0, int x1, uint32_t cov) const {
    for (int x = x0; x < x1; ++x) blend(row[x], scale(at(x), cov));
  }
};
}  // namespace

void Painter::fillRoundedRect(const RectF& r, float radius, Color c) {
  Pixel p = applyOpacity(c, opacity_).premultiplied();
  if (p.a == 0) return;
  fillShape(r, radius, [&](int) { return SolidRow{p}; });
}

void Painter::fillRoundedRect(const RectF& r, float radius, Color c, float softness) {
  Pixel p = applyOpacity(c, opacity_).premultiplied();
  if (p.a == 0) return;
  // The soft edge is centred on the outline: half inside, half outside.
  fillShape(r, radius, [&](int) { return SolidRow{p}; }, softness);
}

void Painter::fillRoundedRect(const RectF& r, float radius, const Gradient& g) {
  // The ends fade first, then each step is interpolated in straight colour and premultiplied last.
  Color from = applyOpacity(g.from, opacity_), to = applyOpacity(g.to, opacity_);
  if (!g.horizontal) {
    fillShape(r, radius, [&](int y) {
      // Sampled at the row's centre: in a shape 4 high starting at 0, row 1 gets 1.5 / 4 = 0.375.
      // A shape no more than one pixel high takes the from colour.
      float t = r.h > 1 ? std::clamp((y + 0.5f - r.y) / r.h, 0.f, 1.f) : 0.f;
      return SolidRow{Color::lerp_unclamped(from, to, t).premultiplied()};
    });
    return;
  }
  int origin = static_cast<int>(std::floor(r.x));
  // One entry for each column the shape touches: x = 2.5 and width 4 give origin 2 and 7 - 2 = 5
  // entries.
  int n = std::max(1, static_cast<int>(std::ceil(r.right())) - origin);
  std::vector<Pixel> ramp(n);
  for (int i = 0; i < n; ++i) {
    float t = r.w > 1 ? std::clamp((origin + i + 0.5f - r.x) / r.w, 0.f, 1.f) : 0.f;
    ramp[i] = Color::lerp_unclamped(from, to, t).premultiplied();
  }
  fillShape(r, radius, [&](int) { return HorizontalRow{&ramp, origin}; });
}

void Painter::strokeRoundedRect(const RectF& r, float radius, float thickness, Color c) {
  if (r.empty() || clip_.empty() || thickness <= 0) return;
  Pixel p = applyOpacity(c, opacity_).premultiplied();
  float hw = r.w / 2, hh = r.h / 2;
  radius = std::clamp(radius, 0.f, std::min(hw, hh));
  float cx = r.x + hw, cy = r.y + hh;
  // The inner outline keeps the same corner centres, so its radius shrinks by the thickness; once
  // the stroke is thicker than the radius, the inner corners are square.
  float inner = std::max(0.f, radius - thickness);
  int y0 = std::max(clip_.y0, static_cast<int>(std::floor(r.y)));
  int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(r.bottom())));
  int x0 = std::max(clip_.x0, static_cast<int>(std::floor(r.x)));
  int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(r.right())));
  // How far from each side the corners and the ring can reach, plus slack for anti-aliasing.
  // Radius 8 and thickness 2 give 11.5, so 12 pixels.
  int band = static_cast<int>(std::ceil(radius + thickness + 1.5f));
  const int innerX0 = static_cast<int>(std::floor(r.x)) + band, innerX1 = static_cast<int>(std::ceil(r.right())) - band;
  for (int y = y0; y < y1; ++y) {
    Pixel* row = target_.row(y);
    float py = y + 0.5f;
    // In other rows the middle run lies in the hollow and is skipped without computing a coverage.
    bool edgeRow = py < r.y + band || py > r.bottom() - band;
    auto ringCoverage = [&](float px) {
      float outer = roundedBoxDistance(px, py, cx, cy, hw, hh, radius);
      float in = roundedBoxDistance(px, py, cx, cy, hw - thickness, hh - thickness, inner);
      // Inside the outer outline times outside the inner one. On a one-pixel ring aligned to whole
      // pixels the distances are -0.5 and +0.5, so both factors are 1.
      return coverageByte(std::clamp(0.5f - outer, 0.f, 1.f) * std::clamp(0.5f + in, 0.f, 1.f));
    };
    // If the two bands meet, midEnd falls back to midStart and the second loop takes over there,
    // so no pixel is painted twice.
    const int midStart = std::clamp(innerX0, x0, x1), midEnd = std::clamp(innerX1, midStart, x1);
    for (int x = x0; x < midStart; ++x)
      if (uint32_t b = ringCoverage(x + 0.5f)) blend(row[x], scale(p, b));
    // Between the corners a row of the ring has one coverage (top and bottom runs), or none.
    if (edgeRow && midEnd > midStart) blendSpan(row, midStart, midEnd, p, ringCoverage(cx));
    for (int x = midEnd; x < x1; ++x)
      if (uint32_t b = ringCoverage(x + 0.5f)) blend(row[x], scale(p, b));
  }
}

// A square whose corner radius is half its side is a circle.
void Painter::fillCircle(Vec2 centre, float radius, Color c) {
  fillRoundedRect({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, radius, c);
}

// Works in two passes: the segments first record coverage and position along the line in scratch
// buffers, then each covered pixel is blended once. A translucent stroke therefore does not darken
// where it crosses itself.
void Painter::strokePolyline(std::span<const Vec2> points, const StrokeStyle& style) {
  if (points.empty() || clip_.empty()) return;
  const size_t n = points.size();
  std::vector<float> along(n, 0.f);
  // Length from the first point, so width and colour advance with distance and not with the number
  // of points.
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + (points[i] - points[i - 1]).length();
  const float total = along.back();
  const float maxRadius = std::max(style.startWidth, style.endWidth) / 2;
  if (maxRadius <= 0) return;

  float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Vec2& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // The extra pixel leaves room for the anti-aliased rim. Clipping the box here also limits the
  // size of the scratch buffers.
  const int bx0 = std::max(clip_.x0, static_cast<int>(std::floor(minX - maxRadius - 1)));
  const int by0 = std::max(clip_.y0, static_cast<int>(std::floor(minY - maxRadius - 1)));
  const int bx1 = std::min(clip_.x1, static_cast<int>(std::ceil(maxX + maxRadius + 1)));
  const int by1 = std::min(clip_.y1, static_cast<int>(std::ceil(maxY + maxRadius + 1)));
  if (bx0 >= bx1 || by0 >= by1) return;
  const int bw = bx1 - bx0, bh = by1 - by0;
  // Coverage of the whole stroke is the maximum over its segments, so joins and overlaps are
  // painted once, and each pixel takes its colour from the segment that covers it most.
  strokeCoverage_.assign(static_cast<size_t>(bw) * bh, 0.f);
  // assign resets old values while keeping the vector's capacity, so later strokes that fit do not
  // allocate.
  strokeParam_.assign(static_cast<size_t>(bw) * bh, 0.f);

  auto radiusAt = [&](float t) { return (style.startWidth + (style.endWidth - style.startWidth) * t) / 2; };
  auto segment = [&](Vec2 a, Vec2 b, float ta, float tb) {
    float ra = radiusAt(ta), rb = radiusAt(tb), rm = std::max(ra, rb);
    int sx0 = std::max(bx0, static_cast<int>(std::floor(std::min(a.x, b.x) - rm - 1)));
    int sy0 = std::max(by0, static_cast<int>(std::floor(std::min(a.y, b.y) - rm - 1)));
    int sx1 = std::min(bx1, static_cast<int>(std::ceil(std::max(a.x, b.x) + rm + 1)));
    int sy1 = std::min(by1, static_cast<int>(std::ceil(std::max(a.y, b.y) + rm + 1)));
    Vec2 ab = b - a;
    float len2 = dot(ab, ab);
    for (int y = sy0; y < sy1; ++y) {
      // Shifted back by bx0 so that absolute target columns index it directly.
      float* cov = strokeCoverage_.data() + static_cast<size_t>(y - by0) * bw - bx0;
      float* par = strokeParam_.data() + static_cast<size_t>(y - by0) * bw - bx0;
      for (int x = sx0; x < sx1; ++x) {
        Vec2 p{x + 0.5f, y + 0.5f};
        // A segment of no length keeps u at 0 and becomes a round dot instead of dividing by zero.
        float u = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        Vec2 q = a + ab * u - p;
        float d = std::sqrt(dot(q, q));
        float rad = ra + (rb - ra) * u;
        // Strokes thinner than a pixel fade instead of keeping a full-strength core: at width 0.5
        // the radius is 0.25, and coverage on the line is capped at 0.5.
        float c = std::min(std::clamp(rad + 0.5f - d, 0.f, 1.f), 2 * rad);
        // The strict comparison leaves ties with the earlier segment, so its colour wins at an
        // equal join.
        if (c > cov[x]) {
          cov[x] = c;
          par[x] = ta + (tb - ta) * u;
        }
      }
    }
  };
  if (n == 1) {
    segment(points[0], points[0], 0, 0);
  } else {
    for (size_t i = 0; i + 1 < n; ++i) {
      // Positions become fractions of the whole length: segments of 30 and 10 cover 0..0.75 and
      // 0.75..1. If all points coincide, total is 0 and the start width and colour apply.
      float ta = total > 0 ? along[i] / total : 0, tb = total > 0 ? along[i + 1] / total : 0;
      segment(points[i], points[i + 1], ta, tb);
    }
  }

  const bool oneColour = style.startColor == style.endColor;
  const Pixel solid = applyOpacity(style.startColor, opacity_).premultiplied();
  for (int y = by0; y < by1; ++y) {
    Pixel* row = target_.row(y);
    const float* cov = strokeCoverage_.data() + static_cast<size_t>(y - by0) * bw;
    const float* par = strokeParam_.data() + static_cast<size_t>(y - by0) * bw;
    for (int i = 0; i < bw; ++i) {
      uint32_t c = coverageByte(cov[i]);
      if (!c) continue;
      Pixel p = oneColour ? solid : applyOpacity(Color::lerp_unclamped(style.startColor, style.endColor, par[i]), opacity_).premultiplied();
      blend(row[bx0 + i], scale(p, c));
    }
  }
}

// The mask returns 0..255 for a target pixel and multiplies the edge coverage; it is called only
// where the filtered texel is not transparent.
template <class Mask>
void Painter::drawImageMasked(const Image& src, const RectF& source, const RectF& dst, Color tint, Mask&& mask) {
  if (src.empty() || dst.empty() || source.empty() || clip_.empty()) return;
  Color t = applyOpacity(tint, opacity_);
  if (t.a <= 0) return;
  const TexelTint tinted(t);
  int x0 = std::max(clip_.x0, static_cast<int>(std::floor(dst.x)));
  int y0 = std::max(clip_.y0, static_cast<int>(std::floor(dst.y)));
  int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(dst.right())));
  int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(dst.bottom())));
  if (x0 >= x1 || y0 >= y1) return;
  const float sx = source.w / dst.w, sy = source.h / dst.h;
  // Samples stay between the centres of the first and last texel of source, so neighbours in a
  // shared image do not leak in. For x = 16 and width 16, u stops at 31 with fraction 0, and texel
  // 32 gets no weight.
  const float minU = source.x, maxU = source.right() - 1, minV = source.y, maxV = source.bottom() - 1;
  const int maxX = src.width() - 1, maxY = src.height() - 1;
  // Fixed point (8 fractional bits) texel coordinates per column, computed once.
  std::vector<int> colU(static_cast<size_t>(x1 - x0));
  std::vector<uint8_t> colCov(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    // Subtracting 0.5 turns a position into a texel index, since texel centres lie at halves. At
    // double size, column 1 maps to 1.5 · 0.5 - 0.5 = 0.25, stored as 64.
    float u = std::clamp(source.x + (x + 0.5f - dst.x) * sx - 0.5f, std::max(0.f, minU), std::max(0.f, maxU));
    colU[x - x0] = static_cast<int>(u * 256.f);
    // The part of the pixel column that dst overlaps: with dst.x = 2.25, column 2 gets 0.75.
    // Fractional edges thus come out smooth.
    float cov = std::min(x + 1.f, dst.right()) - std::max(static_cast<float>(x), dst.x);
    colCov[x - x0] = static_cast<uint8_t>(coverageByte(cov));
  }
  for (int y = y0; y < y1; ++y) {
    float v = std::clamp(source.y + (y + 0.5f - dst.y) * sy - 0.5f, std::max(0.f, minV), std::max(0.f, maxV));
    int vf = static_cast<int>(v * 256.f);
    // The lower neighbour stops at the last image row, so no row past the image is read.
    int vy0 = std::min(vf >> 8, maxY), vy1 = std::min(vy0 + 1, maxY);
    uint32_t fy = static_cast<uint32_t>(vf & 255);
    float rowCov = std::min(y + 1.f, dst.bottom()) - std::max(static_cast<float>(y), dst.y);
    uint32_t rc = coverageByte(rowCov);
    const Pixel* r0 = src.row(vy0);
    const Pixel* r1 = src.row(vy1);
    Pixel* out = target_.row(y);
    for (int x = x0; x < x1; ++x) {
      int uf = colU[x - x0];
      int ux0 = std::min(uf >> 8, maxX), ux1 = std::min(ux0 + 1, maxX);
      uint32_t fx = static_cast<uint32_t>(uf & 255);
      Pixel s = bilinear(r0[ux0], r0[ux1], r1[ux0], r1[ux1], fx, fy);
      if (s.a == 0) continue;
      // The mask after the texel: a radial fill's angle is not worth working out where the
      // picture is transparent anyway.
      uint32_t m = mask(x, y);
      if (!m) continue;
      s = tinted.apply(s);
      // Row, column and mask coverage multiply; dividing after each product keeps the value in
      // 0..255.
      uint32_t cov = div255(div255(rc * colCov[x - x0]) * m);
      blend(out[x], scale(s, cov));
    }
  }
}

void Painter::drawImage(const Image& src, const RectF& source, const RectF& dst, Color tint) {
  drawImageMasked(src, source, dst, tint, [](int, int) { return 255u; });
}

void Painter::drawImage(const Image& src, const RectF& dst, Color tint) {
  drawImage(src, {0, 0, static_cast<float>(src.width()), static_cast<float>(src.height())}, dst, tint);
}

void Painter::drawSliced(const Image& src, const Insets& b, const RectF& dst, Color tint, float borderScale) {
  const float W = static_cast<float>(src.width()), H = static_cast<float>(src.height());
  // Corners shrink together when the target is smaller than the two borders.
  float s = borderScale;
  // One scale serves both axes, so corners keep their proportions. Borders of 20 + 20 in a target
  // 30 wide give 30 / 40 = 0.75 and corners 15 wide. The max keeps the divisor from falling below
  // 1.
  if ((b.left + b.right) * s > dst.w) s = dst.w / std::max(1.f, b.left + b.right);
  if ((b.top + b.bottom) * s > dst.h) s = std::min(s, dst.h / std::max(1.f, b.top + b.bottom));
  // Seams on whole pixels, so neighbouring pieces do not blend their shared edge twice.
  const float sxs[4] = {0, b.left, W - b.right, W};
  const float sys[4] = {0, b.top, H - b.bottom, H};
  // Only the inner seams are rounded; the outer edges keep their fractions and stay anti-aliased.
  const float dxs[4] = {dst.x, std::round(dst.x + b.left * s), std::round(dst.right() - b.right * s), dst.right()};
  const float dys[4] = {dst.y, std::round(dst.y + b.top * s), std::round(dst.bottom() - b.bottom * s), dst.bottom()};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      RectF so{sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j]};
      RectF de{dxs[i], dys[j], dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]};
      // A zero border, or a centre squeezed out by the corners, gives an empty piece that is left
      // out.
      if (!so.empty() && !de.empty()) drawImage(src, so, de, tint);
    }
}

void Painter::drawFilled(const Image& src, const RectF& dst, const FillSpec& fill, Color tint) {
  const float amount = std::clamp(fill.amount, 0.f, 1.f);
  if (amount <= 0) return;
  const float W = static_cast<float>(src.width()), H = static_cast<float>(src.height());
  switch (fill.method) {
    case FillMethod::Horizontal: {
      // Source and target are cut by the same fraction, so the picture is revealed and not
      // squashed: at 0.25, a 64-pixel image shows 16 texels over 50 of 200 target pixels.
      float sw = W * amount, dw = dst.w * amount;
      if (!fill.reversed)
        drawImage(src, {0, 0, sw, H}, {dst.x, dst.y, dw, dst.h}, tint);
      else
        drawImage(src, {W - sw, 0, sw, H}, {dst.right() - dw, dst.y, dw, dst.h}, tint);
      return;
    }
    case FillMethod::Vertical: {
      // Image rows run downwards, so filling from the bottom takes the last sh rows, and the
      // reversed case takes the first.
      float sh = H * amount, dh = dst.h * amount;
      if (!fill.reversed)
        drawImage(src, {0, H - sh, W, sh}, {dst.x, dst.bottom() - dh, dst.w, dh}, tint);
      else
        drawImage(src, {0, 0, W, sh}, {dst.x, dst.y, dst.w, dh}, tint);
      return;
    }
    case FillMethod::Radial360: {
      const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
      const float limit = amount * 2 * std::numbers::pi_v<float>;
      const bool reversed = fill.reversed;
      drawImageMasked(src, {0, 0, W, H}, dst, tint, [=](int x, int y) -> uint32_t {
        // A full sweep skips the angle test, which would otherwise leave a faint seam just before
        // twelve o'clock.
        if (amount >= 1) return 255;
        float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        // Mirroring the offset turns the clockwise sweep into an anticlockwise one.
        if (reversed) dx = -dx;
        // Angle clockwise from twelve o'clock, 0..2π.
        float a = std::atan2(dx, -dy);
        if (a < 0) a += 2 * std::numbers::pi_v<float>;
        float r = std::max(1.f, std::sqrt(dx * dx + dy * dy));
        // Angle times radius is arc length, so the sweep's edge is about one pixel soft at any
        // distance from the centre.
        float edge = (limit - a) * r;  // distance in pixels to the sweep's edge (approximate)
        return coverageByte(std::clamp(edge + 0.5f, 0.f, 1.f));
      });
      return;
    }
  }
}

void Painter::drawImageTransformed(const Image& src, const RectI& region, const Affine2& toTarget, Color tint) {
  const RectI from = region.intersect({0, 0, src.width(), src.height()});
  if (from.empty() || clip_.empty()) return;
  const RectI to = RectI::covering(from.toF().mapped(toTarget)).intersect(clip_);
  if (to.empty()) return;
  Color t = applyOpacity(tint, opacity_);
  if (t.a <= 0) return;
  const TexelTint tinted(t);
  // Target pixels are visited and mapped back to the source, so enlarging or rotating leaves no
  // holes.
  const Affine2 back = toTarget.inverse();
  const Vec2 step = back.apply_vector({1, 0});
  // The columns (offsets from to.x0) where lo <= f0 + k·t < hi, as a range of whole pixels,
  // grown or shrunk by a pixel or two to stay on the safe side of rounding.
  auto columns = [&](float f0, float k, float lo, float hi, bool grow, int& a, int& b) {
    // The wide limits mean no restriction. They remain when the coordinate barely changes along
    // the row and already lies within lo..hi.
    float t0 = -1e9f, t1 = 1e9f;
    if (std::fabs(k) > 1e-7f) {
      t0 = (lo - f0) / k, t1 = (hi - f0) / k;
      if (t0 > t1) std::swap(t0, t1);
    } else if (f0 < lo || f0 >= hi) {
      // An impossible range. Shrunk, it is empty; grown, it can keep column 0, where edge finds
      // only transparent texels.
      t0 = 1, t1 = 0;
    }
    const int n = to.x1 - to.x0;
    // For t0 = 3.4 the grown range starts at 2 and the shrunk one at 5. A column wrongly left out
    // of the inner range only costs speed, since edge gives it the checked path.
    a = std::clamp(static_cast<int>(std::floor(t0)) + (grow ? -1 : 2), 0, n);
    b = std::clamp(static_cast<int>(std::ceil(t1)) + (grow ? 1 : -2), a, n);
  };
  const float u0 = static_cast<float>(from.x0), u1 = static_cast<float>(from.x1);
  const float v0 = static_cast<float>(from.y0), v1 = static_cast<float>(from.y1);
  for (int y = to.y0; y < to.y1; ++y) {
    Pixel* out = target_.row(y) + to.x0;
    // Texel coordinates of the pixel centres step by a constant along the row.
    const Vec2 s0 = back.apply({to.x0 + 0.5f, y + 0.5f}) - Vec2{0.5f, 0.5f};
    // Where any of a pixel's four texels lies in the region, and where all of them do.
    int ua, ub, va, vb, ia, ib, ja, jb;
    columns(s0.x, step.x, u0 - 1, u1, true, ua, ub);
    columns(s0.y, step.y, v0 - 1, v1, true, va, vb);
    columns(s0.x, step.x, u0, u1 - 1, false, ia, ib);
    columns(s0.y, step.y, v0, v1 - 1, false, ja, jb);
    const int outerA = std::max(ua, va), outerB = std::min(ub, vb);
    if (from.x1 - from.x0 < 2 || from.y1 - from.y0 < 2) ia = ib = ja = jb = 0;  // no texel has all four neighbours
    // The inner range is kept within the outer one, so the checked run, the fast run and the
    // second checked run follow one another without overlap, even when one is empty.
    const int innerA = std::clamp(std::max(ia, ja), outerA, std::max(outerA, outerB));
    const int innerB = std::clamp(std::min(ib, jb), innerA, std::max(innerA, outerB));
    auto put = [&](int t, Pixel p) {
      if (p.a != 0) blend(out[t], tinted.apply(p));  // premultiplied: no alpha, no colour
    };
    // Near the region's edges: texels outside it are transparent.
    auto edge = [&](int t) {
      const Vec2 s = s0 + step * static_cast<float>(t);
      // Floor and not a cast, because coordinates left of the region can be negative: -0.3 must
      // give texel -1 with fraction 0.7, not texel 0.
      const float fu = std::floor(s.x), fv = std::floor(s.y);
      const int u = static_cast<int>(fu), v = static_cast<int>(fv);
      auto texel = [&](int x, int yy) {
        return x >= from.x0 && x < from.x1 && yy >= from.y0 && yy < from.y1 ? src.at(x, yy) : Pixel{};
      };
      const uint32_t fx = static_cast<uint32_t>((s.x - fu) * 256.f), fy = static_cast<uint32_t>((s.y - fv) * 256.f);
      put(t, bilinear(texel(u, v), texel(u + 1, v), texel(u, v + 1), texel(u + 1, v + 1), fx, fy));
    };
    for (int t = outerA; t < innerA; ++t) edge(t);
    if (innerB > innerA) {
      // Inside, all four texels exist: 16.16 fixed point steps, packed arithmetic, no checks
      // but a clamp that only guards against rounding at the ends.
      const Vec2 first = s0 + step * static_cast<float>(innerA);
      int32_t us = static_cast<int32_t>(first.x * 65536.f), vs = static_cast<int32_t>(first.y * 65536.f);
      const int32_t du = static_cast<int32_t>(step.x * 65536.f), dv = static_cast<int32_t>(step.y * 65536.f);
      // The upper limit leaves room for the right-hand neighbour: for a region 0..64, uMax >> 16
      // is 62, so r0[1] is at most column 63. vMax does the same for the row below.
      const int32_t uMin = from.x0 << 16, uMax = ((from.x1 - 1) << 16) - 1;
      const int32_t vMin = from.y0 << 16, vMax = ((from.y1 - 1) << 16) - 1;
      // The pointer steps below treat the image as one block whose rows are width pixels apart,
      // with no padding.
      const int stride = src.width();
      const Pixel* base = src.row(0);
      for (int t = innerA; t < innerB; ++t, us += du, vs += dv) {
        const int32_t uc = std::clamp(us, uMin, uMax), vc = std::clamp(vs, vMin, vMax);
        const Pixel* r0 = base + static_cast<std::ptrdiff_t>(vc >> 16) * stride + (uc >> 16);
        // Keeps the top 8 of the 16 fraction bits, the precision lerpPacked expects: 0.25 is
        // 16384, which becomes 64.
        const uint32_t fx = (static_cast<uint32_t>(uc) >> 8) & 255u, fy = (static_cast<uint32_t>(vc) >> 8) & 255u;
        const uint32_t w = lerpPacked(lerpPacked(word(r0[0]), word(r0[1]), fx),
                                      lerpPacked(word(r0[stride]), word(r0[stride + 1]), fx), fy);
        if (w == 0) continue;
        if (tinted.plain)
          out[t] = pixel(overPacked(word(out[t]), w, 255u - (w >> 24)));
        else
          put(t, pixel(w));
      }
    }
    // When there is no inner run, innerB equals innerA and this loop continues exactly where the
    // first one stopped.
    for (int t = std::max(innerB, outerA); t < outerB; ++t) edge(t);
  }
}

void Painter::drawMask(const uint8_t* mask, int width, int height, int stride, int x, int y, Color c) {
  Pixel p = applyOpacity(c, opacity_).premultiplied();
  if (p.a == 0) return;
  int x0 = std::max(clip_.x0, x), y0 = std::max(clip_.y0, y);
  int x1 = std::min(clip_.x1, x + width), y1 = std::min(clip_.y1, y + height);
  for (int yy = y0; yy < y1; ++yy) {
    // Offset by the mask's origin so that m[xx] takes target columns. Rows are stride bytes apart,
    // which may be more than width.
    const uint8_t* m = mask + static_cast<size_t>(yy - y) * stride - x;
    Pixel* row = target_.row(yy);
    for (int xx = x0; xx < x1; ++xx)
      if (m[xx]) blend(row[xx], scale(p, m[xx]));
  }
}

}  // namespace engine::render
