#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/text/caret_map.h"
#include "engine/text/text_renderer.h"
#include "engine/text/utf8.h"

using namespace engine;
using namespace engine::text;

namespace {
FontLibrary& fonts() {
  static FontLibrary lib;
  return lib;
}

// Leftmost x of the glyphs drawn for each character of the plain text.
std::map<int, float> xBySource(const TextLayout& l) {
  std::map<int, float> xs;
  for (const PlacedGlyph& g : l.glyphs) {
    auto it = xs.find(g.source);
    if (it == xs.end() || g.x < it->second) xs[g.source] = g.x;
  }
  return xs;
}

int indexOf(const TextLayout& l, const std::u32string& piece) {
  size_t at = l.chars.find(piece);
  EXPECT_NE(at, std::u32string::npos);
  return static_cast<int>(at);
}

const render::RectF kBox{100, 50, 800, 400};
}  // namespace

TEST(TextLayout, PersianLineStartsAtTheRightEdge) {
  TextLayouter lay(fonts());
  // Long enough to wrap: every line's first character must be its rightmost one.
  TextLayout l = lay.layout("یکی از دو کلمه زیر را اون پایین نقاشی کن و بازی خودش حدس میزنه که داری چی می کشی.",
                            TextStyle{}, {100, 50, 500, 400});
  ASSERT_GE(l.lines.size(), 2u);
  auto xs = xBySource(l);
  for (const LineInfo& line : l.lines) {
    EXPECT_TRUE(line.right_to_left);
    EXPECT_NEAR(line.left + line.width, 600, 0.5);
    EXPECT_LE(line.width, 500.5);
    float firstX = xs.at(line.first);
    for (int i = line.first + 1; i < line.end; ++i)
      if (xs.count(i)) {
        EXPECT_LT(xs.at(i), firstX) << "char " << i;
      }
  }
}

TEST(TextLayout, DigitsInsidePersianKeepTheirOrder) {
  TextLayouter lay(fonts());
  struct Case {
    const char* text;
    std::u32string number;  // drawn left to right, character by character
    std::u32string after;   // the Persian word that follows it, drawn left of it
  };
  const Case cases[] = {
      {"نسخه 2.5 منتشر شد", U"2.5", U"منتشر"},
      {"نسخه 1404 منتشر شد", U"1404", U"منتشر"},
      {"امتیاز ۱۲۳ شد", U"۱۲۳", U"شد"},
      {"با Android 12 بازی کن", U"Android 12", U"بازی"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout l = lay.layout(c.text, TextStyle{}, kBox);
    ASSERT_EQ(l.lines.size(), 1u);
    auto xs = xBySource(l);
    const int first = indexOf(l, c.number);
    int last = first;
    for (int i = first + 1; i < first + static_cast<int>(c.number.size()); ++i) {
      if (!xs.count(i)) continue;  // a space may draw nothing
      EXPECT_LT(xs.at(last), xs.at(i)) << "char " << i;
      last = i;
    }
    // The Persian words around it read right to left: the first word right of the number.
    EXPECT_GT(xs.at(0), xs.at(last));
    EXPECT_LT(xs.at(indexOf(l, c.after)), xs.at(first));
  }
}

TEST(TextLayout, LatinInsidePersianKeepsItsOrderAcrossLines) {
  TextLayouter lay(fonts());
  // Narrow enough that the Latin words land on different lines.
  TextLayout l = lay.layout("برای ورود Hello world را بنویس", TextStyle{}, {0, 0, 330, 0});
  ASSERT_GE(l.lines.size(), 2u);
  auto xs = xBySource(l);
  int h = indexOf(l, U"Hello"), w = indexOf(l, U"world");
  for (int i = 0; i + 1 < 5; ++i) {
    EXPECT_LT(xs.at(h + i), xs.at(h + i + 1));
    EXPECT_LT(xs.at(w + i), xs.at(w + i + 1));
  }
  // On the first line the Persian words come first, at the right, the Latin word after them.
  EXPECT_GT(xs.at(0), xs.at(h + 4));
}

TEST(TextLayout, StoredShapedTextKeepsItsGlyphOrder) {
  TextLayouter lay(fonts());
  const std::u32string stored = decode_utf8("ﻥﺰﺑ ﺩﺭﻮﮐﺭ");
  TextLayout l = lay.layout(encode_utf8(stored), TextStyle{}, kBox);
  EXPECT_TRUE(l.stored_visual);
  ASSERT_EQ(l.glyphs.size(), stored.size());
  for (size_t i = 0; i < l.glyphs.size(); ++i) {
    EXPECT_EQ(l.glyphs[i].source, static_cast<int>(i));
    if (i) {
      EXPECT_GT(l.glyphs[i].x, l.glyphs[i - 1].x);
    }
  }
  // Still a Persian text: it sits at the right edge.
  EXPECT_NEAR(l.lines[0].left + l.lines[0].width, kBox.right(), 0.5);
  // The same letters typed in logical order are reordered by bidi instead.
  TextLayout logical = lay.layout("رکورد", TextStyle{}, kBox);
  EXPECT_FALSE(logical.stored_visual);
  EXPECT_GT(xBySource(logical).at(0), xBySource(logical).at(4));
}

TEST(TextLayout, RichTextPlacesSpritesAndColours) {
  TextLayouter lay(fonts());
  TextLayout l = lay.layout("<sprite=0><color=orange>50 <sprite=3><color=#0000ff>20", TextStyle{}, kBox);
  ASSERT_EQ(l.sprites.size(), 2u);
  EXPECT_EQ(l.sprites[0].sprite, 0);
  EXPECT_EQ(l.sprites[1].sprite, 3);
  auto orange = *Color::parse("orange");
  for (const PlacedGlyph& g : l.glyphs) {
    char32_t c = l.chars[g.source];
    if (g.source < indexOf(l, U" ")) {
      EXPECT_EQ(g.color, orange) << char(c);
    } else if (c != U' ') {
      EXPECT_EQ(g.color, Color::rgb(0x0000ff)) << char(c);
    }
  }
  // Left to right here: coin icon, its amount, experience icon, its amount.
  auto xs = xBySource(l);
  EXPECT_LT(l.sprites[0].rect.right(), xs.at(1) + 1);
  EXPECT_LT(xs.at(2), l.sprites[1].rect.x);

  // In a Persian sentence the trailing icon goes to the far left, after the price.
  TextLayout fa = lay.layout("تغییر نام  200<sprite=1>", TextStyle{}, kBox);
  ASSERT_EQ(fa.sprites.size(), 1u);
  auto fx = xBySource(fa);
  int price = indexOf(fa, U"200");
  EXPECT_LT(fa.sprites[0].rect.right(), fx.at(price) + 1);
  EXPECT_LT(fx.at(price + 2), fx.at(0));
}

TEST(TextLayout, LineBreaksAndWrappingKeepEveryCharacterOnce) {
  TextLayouter lay(fonts());
  TextLayout l = lay.layout("سطر اول\\nسطر دوم که بلندتر است و باید شکسته شود\nپایان", TextStyle{}, {0, 0, 300, 0});
  ASSERT_GE(l.lines.size(), 4u);
  std::vector<int> seen(l.chars.size(), 0);
  for (const PlacedGlyph& g : l.glyphs) seen[g.source] = 1;
  for (size_t i = 0; i < l.chars.size(); ++i)
    if (l.chars[i] != U'\n' && l.chars[i] != U' ') {
      EXPECT_EQ(seen[i], 1) << i;
    }
  for (size_t i = 1; i < l.lines.size(); ++i) EXPECT_GE(l.lines[i].top, l.lines[i - 1].top + l.lines[i - 1].height - 0.01);
  for (const LineInfo& line : l.lines) EXPECT_LE(line.width, 300.5);
}

TEST(TextLayout, AlignmentTable) {
  TextLayouter lay(fonts());
  struct Case {
    const char* text;
    HAlign h;
    VAlign v;
    char expectH;  // L, C, R
    char expectV;  // T, M, B
  };
  const Case cases[] = {
      {"Hello", HAlign::Auto, VAlign::Top, 'L', 'T'},   {"سلام", HAlign::Auto, VAlign::Top, 'R', 'T'},
      {"سلام", HAlign::Left, VAlign::Middle, 'L', 'M'}, {"Hello", HAlign::Right, VAlign::Bottom, 'R', 'B'},
      {"سلام", HAlign::Center, VAlign::Bottom, 'C', 'B'},
  };
  for (const Case& c : cases) {
    TextStyle st;
    st.align = c.h;
    st.valign = c.v;
    TextLayout l = lay.layout(c.text, st, kBox);
    const LineInfo& line = l.lines.at(0);
    float expectLeft = c.expectH == 'L' ? kBox.x : c.expectH == 'R' ? kBox.right() - line.width : kBox.x + (kBox.w - line.width) / 2;
    float expectTop = c.expectV == 'T' ? kBox.y : c.expectV == 'B' ? kBox.bottom() - line.height : kBox.y + (kBox.h - line.height) / 2;
    EXPECT_NEAR(line.left, expectLeft, 0.5) << c.text << " " << c.expectH;
    EXPECT_NEAR(line.top, expectTop, 0.5) << c.text << " " << c.expectV;
  }
}

TEST(TextLayout, AutoFitShrinksUntilTheTextFits) {
  TextLayouter lay(fonts());
  const char* text = "به علت تلاش برای ساخت بیش از حد اکانت شما قادر به ساخت اکانت نیستید";
  render::RectF box{0, 0, 400, 120};
  TextStyle st;
  st.size = 60;
  EXPECT_TRUE(lay.layout(text, st, box).overflows);
  st.auto_size = true;
  st.min_size = 10;
  TextLayout fit = lay.layout(text, st, box);
  EXPECT_FALSE(fit.overflows);
  EXPECT_LT(fit.scale, 1.f);
  EXPECT_LE(fit.bounds.h, box.h + 0.5f);
  // Close to the largest size that fits, not just any small size.
  TextStyle bigger = st;
  bigger.auto_size = false;
  bigger.size = 60 * fit.scale * 1.1f;
  EXPECT_TRUE(lay.layout(text, bigger, box).overflows);
}

TEST(TextRenderer, DrawsGlyphInkAndSprites) {
  TextLayouter lay(fonts());
  render::Image img(600, 120, Color::white());
  render::Painter p(img);
  TextStyle st;
  st.size = 48;
  st.color = Color::rgb(0xff0000);
  TextLayout l = lay.layout("سکه<sprite=0>", st, {0, 0, 600, 120});
  InlineSprites sheet;
  sheet.images.push_back(std::make_shared<render::Image>(8, 8, Color::rgb(0x00ff00)));
  draw_text(p, fonts(), l, &sheet);
  int red = 0, green = 0, outside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      Pixel px = img.at(x, y);
      bool ink = px.r > 200 && px.g < 60;
      red += ink;
      green += px.g > 200 && px.r < 60;
      if (ink && !l.bounds.inset(-4).contains({x + 0.5f, y + 0.5f})) ++outside;
    }
  EXPECT_GT(red, 200);
  EXPECT_GT(green, 0.8 * l.sprites[0].rect.w * l.sprites[0].rect.h);
  EXPECT_EQ(outside, 0);
}

TEST(CaretMap, CaretsAndSelectionsFollowTheVisualOrderOfMixedLines) {
  TextLayouter lay(fonts());
  TextStyle st;
  st.wrap = false;
  // A Latin line with a Persian word: a b ' ' [م ل س] ' ' c d as the eye sees it.
  TextLayout l = lay.layout("ab سلم cd", st, kBox);
  CaretMap map(l);
  ASSERT_EQ(map.size(), 9);
  EXPECT_LT(map.x(0), map.x(1));
  EXPECT_LT(map.x(2), map.x(5));  // the end of the Persian word is its left side
  EXPECT_LT(map.x(5), map.x(4));
  EXPECT_LT(map.x(4), map.x(3));  // its first letter is at its right
  EXPECT_LT(map.x(3), map.x(7));
  EXPECT_FALSE(map.right_to_left(0));
  EXPECT_TRUE(map.right_to_left(3));
  // The right arrow visits every caret place once, left to right.
  std::vector<float> xs{map.x(0)};
  for (int at = 0, n = 0; n < 12; ++n) {
    int next = map.step(at, 1);
    if (next == at) break;
    at = next;
    xs.push_back(map.x(at));
  }
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  EXPECT_GE(xs.size(), 9u);
  // Selecting "b سل" logically is two pieces on the screen: "b " and the right part of the word.
  auto pieces = map.ranges(1, 5);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0].x, map.x(1), 0.5);
  EXPECT_NEAR(pieces[1].right(), map.x(3), 0.5);
  EXPECT_NEAR(pieces[1].x, map.x(5), 0.5);
  // A point over a caret place finds it again.
  const float mid = l.lines[0].top + l.lines[0].height / 2;
  for (int i : {0, 1, 3, 4, 7, 9}) EXPECT_EQ(map.nearest({map.x(i), mid}), i) << i;
}

TEST(CaretMap, LigaturesShareTheirPlaceAndTheEndStandsAtTheLeft) {
  TextLayouter lay(fonts());
  TextStyle st;
  st.wrap = false;
  TextLayout l = lay.layout("سلام", st, kBox);  // "لا" is one glyph
  CaretMap map(l);
  for (int i = 0; i < 4; ++i) EXPECT_GT(map.x(i), map.x(i + 1)) << i;
  EXPECT_NEAR(map.x(0), kBox.right(), 1);
  EXPECT_EQ(map.step(0, -1), 1);
  EXPECT_EQ(map.step(4, -1), 4);  // already at the left end
  ASSERT_EQ(map.ranges(0, 4).size(), 1u);
}
