#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/painter.h"

using namespace engine::render;
using engine::Color;
using engine::Pixel;

namespace {
int alphaAt(const Image& img, int x, int y) { return img.at(x, y).a; }
}  // namespace

TEST(Painter, RoundedRectIsFullInsideEmptyOutsideAndSoftAtCorners) {
  Image img(40, 40);
  Painter p(img);
  p.fill_rounded_rect({5, 5, 30, 20}, 8, Color::rgb(0x2040ff));
  EXPECT_EQ(img.at(20, 15), Color::rgb(0x2040ff).premultiplied());
  EXPECT_EQ(alphaAt(img, 3, 15), 0);
  EXPECT_EQ(alphaAt(img, 20, 27), 0);
  // The very corner lies outside the rounding; a point on the arc is partly covered.
  EXPECT_EQ(alphaAt(img, 5, 5), 0);
  int arc = alphaAt(img, 7, 7);
  EXPECT_GT(arc, 0);
  EXPECT_LT(arc, 255);
  // Straight edges are solid right up to the border.
  EXPECT_EQ(alphaAt(img, 5, 15), 255);
  EXPECT_EQ(alphaAt(img, 34, 15), 255);
}

TEST(Painter, FractionalEdgesGetPartialCoverage) {
  Image img(10, 4);
  Painter p(img);
  p.fill_rect({2.5f, 0, 5, 4}, Color::black());
  EXPECT_NEAR(alphaAt(img, 2, 1), 128, 2);
  EXPECT_EQ(alphaAt(img, 3, 1), 255);
  EXPECT_NEAR(alphaAt(img, 7, 1), 128, 2);
  EXPECT_EQ(alphaAt(img, 8, 1), 0);
}

TEST(Painter, ClipRectanglesNestAndLimitDrawing) {
  Image img(20, 20);
  Painter p(img);
  p.push_clip({0, 0, 10, 20});
  p.push_clip({5, 0, 15, 10});
  p.fill_rect({0, 0, 20, 20}, Color::white());
  EXPECT_EQ(alphaAt(img, 7, 5), 255);
  EXPECT_EQ(alphaAt(img, 3, 5), 0);   // outside the inner clip
  EXPECT_EQ(alphaAt(img, 12, 5), 0);  // outside the outer clip
  EXPECT_EQ(alphaAt(img, 7, 15), 0);
  p.pop_clip();
  p.pop_clip();
  p.fill_rect({0, 0, 20, 20}, Color::white());
  EXPECT_EQ(alphaAt(img, 15, 15), 255);
}

TEST(Painter, VerticalGradientRunsTopToBottom) {
  Image img(4, 100);
  Painter p(img);
  p.fill_rounded_rect({0, 0, 4, 100}, 0, Gradient{Color::black(), Color::white()});
  EXPECT_LT(img.at(1, 1).r, 10);
  EXPECT_GT(img.at(1, 98).r, 245);
  EXPECT_NEAR(img.at(1, 50).r, 128, 4);
}

TEST(Painter, TranslucentStrokeCoversItsJoinsOnce) {
  Image img(60, 60, Color::white());
  Painter p(img);
  std::vector<Vec2> pts{{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  p.stroke_polyline(pts, StrokeStyle::solid(6, Color::rgb(0x000000, 0.5f)));
  // A join pixel and a straight-run pixel get the same shade.
  EXPECT_EQ(img.at(50, 10).r, img.at(30, 10).r);
  EXPECT_NEAR(img.at(30, 10).r, 128, 3);
  // Far from the line the background stays.
  EXPECT_EQ(img.at(30, 30).r, 255);
}

TEST(Painter, StrokeHasRoundCapsAndWidthRamp) {
  Image img(120, 40, Color::white());
  Painter p(img);
  std::vector<Vec2> pts{{20, 20}, {100, 20}};
  p.stroke_polyline(pts, StrokeStyle{4, 16, Color::black(), Color::black()});
  auto inkRows = [&](int x) {
    int n = 0;
    for (int y = 0; y < 40; ++y) n += img.at(x, y).r < 128;
    return n;
  };
  EXPECT_NEAR(inkRows(22), 4, 1);
  EXPECT_NEAR(inkRows(98), 16, 1);
  EXPECT_LT(inkRows(60), inkRows(98));
  // Round cap: ink just past the end point on the axis, none at the cap's corner.
  EXPECT_LT(img.at(106, 20).r, 128);
  EXPECT_EQ(img.at(106, 13).r, 255);
  EXPECT_EQ(img.at(14, 20).r, 255);  // the thin start cap is only 2 px
}

TEST(Painter, StrokeColourFollowsTheLength) {
  Image img(120, 20, Color::white());
  Painter p(img);
  std::vector<Vec2> pts{{10, 10}, {60, 10}, {110, 10}};
  p.stroke_polyline(pts, StrokeStyle{6, 6, Color::rgb(0xff0000), Color::rgb(0x0000ff)});
  Pixel start = img.at(12, 10), middle = img.at(60, 10), end = img.at(108, 10);
  EXPECT_GT(start.r, 230);
  EXPECT_LT(start.b, 25);
  EXPECT_GT(end.b, 230);
  EXPECT_LT(end.r, 25);
  EXPECT_NEAR(middle.r, 128, 6);
  EXPECT_NEAR(middle.b, 128, 6);
}

TEST(Painter, SinglePointStrokeIsADot) {
  Image img(20, 20, Color::white());
  Painter p(img);
  std::vector<Vec2> pts{{10, 10}};
  p.stroke_polyline(pts, StrokeStyle::solid(8, Color::black()));
  EXPECT_EQ(img.at(10, 10).r, 0);
  EXPECT_EQ(img.at(10, 4).r, 255);
  EXPECT_EQ(img.at(4, 4).r, 255);
}

TEST(Painter, ImagesScaleAndTint) {
  Image src(2, 2, Color::white());
  src.at(1, 1) = Pixel{0, 0, 0, 255};
  Image img(20, 20);
  Painter p(img);
  p.draw_image(src, {0, 0, 20, 20}, Color::rgb(0xff0000));
  EXPECT_EQ(img.at(1, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.at(18, 18), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(img.at(18, 1), (Pixel{255, 0, 0, 255}));
}

// A picture drawn whole takes a shorter way than a masked one; a full radial fill goes the
// general way, and the two must put down the same pixels.
TEST(Painter, UnmaskedPicturesMatchTheGeneralPathPixelForPixel) {
  Image src(7, 5);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)  // opaque, translucent and empty texels
      src.at(x, y) = Color{x / 6.f, y / 4.f, 0.5f, (x + y) % 3 == 0 ? 0.f : (x + 2 * y) / 14.f}.premultiplied();
  const RectF cases[] = {
      {3, 2, 7, 5},              // its own size on whole pixels
      {2.5f, 1.25f, 7, 5},       // its own size between pixels
      {1, 1, 31.5f, 20.3f},      // enlarged
      {4.7f, 3.1f, 3.2f, 2.6f},  // shrunk
      {-6, -3, 40, 30},          // reaching past the target
  };
  const Color tints[] = {Color::white(), Color::white().with_alpha(0.45f), Color::rgb(0xff8040).with_alpha(0.7f)};
  for (const RectF& dst : cases)
    for (const Color& tint : tints) {
      Image fast(32, 24, Color::rgb(0x336699).with_alpha(0.6f)), general = fast;
      Painter(fast).draw_image(src, dst, tint);
      Painter(general).draw_filled(src, dst, {FillMethod::Radial360, 1, false}, tint);
      for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x)
          ASSERT_EQ(fast.at(x, y), general.at(x, y)) << dst.x << "," << dst.y << " " << dst.w << "x" << dst.h
                                                     << " tint alpha " << tint.a << " at " << x << "," << y;
    }
}

// A translucent run is blended two pixels at a time; a picture of the same colour put down
// through the general path blends pixel by pixel, and both must agree over any background.
TEST(Painter, TranslucentRunsBlendLikeSinglePixels) {
  const Color colour = Color::rgb(0xd04a20).with_alpha(0.37f);
  const Image swatch(2, 2, colour);
  for (const RectF& r : {RectF{3, 2, 20, 9}, RectF{4, 1, 17, 12}}) {  // even and odd widths
    Image run(28, 16), general;
    for (int y = 0; y < run.height(); ++y)
      for (int x = 0; x < run.width(); ++x)
        run.at(x, y) = Color{x / 27.f, y / 15.f, 0.3f, (x + y) / 42.f}.premultiplied();
    general = run;
    Painter(run).fill_rect(r, colour);
    Painter(general).draw_filled(swatch, r, {FillMethod::Radial360, 1, false});
    for (int y = 0; y < run.height(); ++y)
      for (int x = 0; x < run.width(); ++x)
        ASSERT_EQ(run.at(x, y), general.at(x, y)) << r.w << " wide, at " << x << "," << y;
  }
}

TEST(Painter, SlicedImageKeepsCornersAndStretchesTheCentre) {
  Image src(9, 9, Color::rgb(0x00ff00));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src.at(x, y) = Pixel{255, 0, 0, 255};  // top-left corner red
  Image img(90, 60);
  Painter p(img);
  p.draw_sliced(src, {3, 3, 3, 3}, {0, 0, 90, 60});
  EXPECT_EQ(img.at(1, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(img.at(5, 5), (Pixel{0, 255, 0, 255}));  // would be red if the corner were stretched
  EXPECT_EQ(img.at(45, 30), (Pixel{0, 255, 0, 255}));
}

TEST(Painter, FilledImagesShowTheirAmount) {
  Image src(10, 10, Color::white());
  struct Case {
    FillSpec fill;
    Vec2 shown, hidden;
  };
  const Case cases[] = {
      {{FillMethod::Horizontal, 0.5f, false}, {20, 50}, {80, 50}},
      {{FillMethod::Horizontal, 0.5f, true}, {80, 50}, {20, 50}},
      {{FillMethod::Vertical, 0.25f, false}, {50, 90}, {50, 50}},
      {{FillMethod::Radial360, 0.25f, false}, {70, 30}, {30, 30}},   // first quarter clockwise: top right
      {{FillMethod::Radial360, 0.25f, true}, {30, 30}, {70, 30}},
      {{FillMethod::Radial360, 0.75f, false}, {30, 70}, {30, 30}},
  };
  for (const Case& c : cases) {
    Image img(100, 100);
    Painter p(img);
    p.draw_filled(src, {0, 0, 100, 100}, c.fill);
    EXPECT_EQ(alphaAt(img, int(c.shown.x), int(c.shown.y)), 255) << int(c.fill.method) << " " << c.fill.amount;
    EXPECT_EQ(alphaAt(img, int(c.hidden.x), int(c.hidden.y)), 0) << int(c.fill.method) << " " << c.fill.amount;
  }
}

TEST(Painter, OpacityFadesEverything) {
  Image img(4, 4, Color::white());
  Painter p(img);
  p.set_opacity(0.5f);
  p.fill_rect({0, 0, 4, 4}, Color::black());
  EXPECT_NEAR(img.at(1, 1).r, 128, 2);
}

TEST(Painter, TransformedPicturesLandTexelForTexelAndOnlyFromTheirRegion) {
  Image src(3, 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) src.at(i, j) = Pixel{static_cast<uint8_t>(40 * i + 20), static_cast<uint8_t>(100 * j + 50), 7, 255};
  // A quarter turn clockwise (y down): source pixel (i, j) lands on (9 - j, 5 + i).
  const engine::Affine2 quarter{0, 1, -1, 0, 10, 5};
  Image img(12, 12);
  Painter p(img);
  p.draw_image_transformed(src, {0, 0, 2, 2}, quarter);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(img.at(9 - j, 5 + i), src.at(i, j)) << i << "," << j;
  // The column left out of the region, and everything around, stays untouched.
  EXPECT_EQ(alphaAt(img, 9, 7), 0);
  EXPECT_EQ(alphaAt(img, 7, 5), 0);
  EXPECT_EQ(alphaAt(img, 10, 5), 0);
}

TEST(Painter, TurnedPictureKeepsItsAreaWithSmoothEdges) {
  Image src(20, 20, Color::white());
  Image img(40, 40);
  Painter p(img);
  // 45° about the picture's centre, put at the target's centre.
  const float c = std::cos(0.785398f), s = std::sin(0.785398f);
  const engine::Affine2 turn{c, s, -s, c, 20 - c * 10 + s * 10, 20 - s * 10 - c * 10};
  p.draw_image_transformed(src, {0, 0, 20, 20}, turn);
  double covered = 0;
  int partial = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      covered += alphaAt(img, x, y) / 255.0;
      partial += alphaAt(img, x, y) > 0 && alphaAt(img, x, y) < 255;
    }
  EXPECT_NEAR(covered, 400, 20);
  EXPECT_GT(partial, 40);
  EXPECT_EQ(alphaAt(img, 20, 20), 255);
  EXPECT_EQ(alphaAt(img, 20 + 9, 20 + 9), 0);  // the unturned corner
  EXPECT_EQ(alphaAt(img, 20, 20 + 11), 255);   // towards the turned corner
}

TEST(Painter, ATexturedStrokeLaysItsPictureAlongAndAcrossTheLine) {
  // A 2 × 2 picture: red and green on one edge of the stroke, blue and white on the other.
  Image texture(2, 2);
  texture.at(0, 0) = Color::rgb(0xff0000).premultiplied();
  texture.at(1, 0) = Color::rgb(0x00ff00).premultiplied();
  texture.at(0, 1) = Color::rgb(0x0000ff).premultiplied();
  texture.at(1, 1) = Color::rgb(0xffffff).premultiplied();
  Image img(120, 40);
  Painter p(img);
  const std::vector<Vec2> pts{{10, 20}, {110, 20}};
  StrokeStyle style = StrokeStyle::solid(16, Color::white());
  style.texture = &texture;
  style.texture_length = 100;  // once over the whole stroke
  p.stroke_polyline(pts, style);
  // Running left to right the left edge of the stroke is at smaller y (the picture's first row).
  EXPECT_EQ(img.at(30, 15), Color::rgb(0xff0000).premultiplied());
  EXPECT_EQ(img.at(90, 15), Color::rgb(0x00ff00).premultiplied());
  EXPECT_EQ(img.at(30, 25), Color::rgb(0x0000ff).premultiplied());
  EXPECT_EQ(img.at(90, 25), Color::rgb(0xffffff).premultiplied());
  EXPECT_EQ(img.at(60, 5).a, 0);

  // Repeated every 20 pixels and tinted: the columns alternate within each repeat.
  Image tiled(120, 40);
  Painter q(tiled);
  style.texture_length = 20;
  style.start_color = style.end_color = Color::rgb(0x808080);
  q.stroke_polyline(pts, style);
  EXPECT_EQ(tiled.at(14, 15), (Color::rgb(0xff0000) * Color::rgb(0x808080)).premultiplied());
  EXPECT_EQ(tiled.at(24, 15), (Color::rgb(0x00ff00) * Color::rgb(0x808080)).premultiplied());
  EXPECT_EQ(tiled.at(34, 15), (Color::rgb(0xff0000) * Color::rgb(0x808080)).premultiplied());
}
