/*
 * Checks that marked-up text turns into plain characters with one style each, and that UTF-8 bytes
 * turn into code points and back. Tags that are understood vanish into the styles, while others
 * stay as text. Bad bytes are replaced rather than dropped.
 */
#include <gtest/gtest.h>

#include "engine/text/rich_text.h"
#include "engine/text/utf8.h"

using namespace engine;
using namespace engine::text;

TEST(RichText, TagsBecomeStylesAndSprites) {
  CharStyle base{36, Color::black(), false, -1};
  StyledText t = parse_rich_text("<size=55><sprite=1><size=36>\\n+<b>5</b><color=#ff0000>x</color>y", base);
  // The sprite takes one character, U+FFFC, and a typed backslash followed by n becomes one
  // newline. The style indices follow from that: 0 sprite, 1 newline, 2 plus, 3 the bold 5, 4 the
  // red x, 5 y.
  ASSERT_EQ(t.chars, U"\uFFFC\n+5xy");
  EXPECT_EQ(t.styles[0].sprite, 1);
  EXPECT_FLOAT_EQ(t.styles[0].size, 55);
  EXPECT_FLOAT_EQ(t.styles[2].size, 36);
  EXPECT_TRUE(t.styles[3].bold);
  EXPECT_FALSE(t.styles[4].bold);
  EXPECT_EQ(t.styles[4].color, Color::rgb(0xff0000));
  EXPECT_EQ(t.styles[5].color, Color::black());
}

TEST(RichText, WhatIsNotATagStaysText) {
  struct Case {
    const char* in;
    std::u32string out;
  };
  const Case cases[] = {
      {"a < b", U"a < b"},
      {"<i>x</i>", U"<i>x</i>"},
      {"<color=nonsense>x", U"<color=nonsense>x"},
      {"<sprite=x>", U"<sprite=x>"},
      {"<sprite=1e30>", U"<sprite=1e30>"},  // no sheet has that many icons
      {"<size=inf>x<size=nan>", U"<size=inf>x<size=nan>"},
      {"2<3", U"2<3"},
      {"</color></size></b>z", U"z"},  // closing more than was opened is harmless
  };
  CharStyle base;
  for (const Case& c : cases) EXPECT_EQ(parse_rich_text(c.in, base).chars, c.out) << c.in;
  EXPECT_EQ(parse_rich_text("<b>x</b>", base, false).chars, U"<b>x</b>");
  // A size beyond any screen is cut to the largest a face is made at.
  EXPECT_FLOAT_EQ(parse_rich_text("<size=50000>x", base).styles[0].size, kMaxTextSize);
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  // The two bytes give 0x18 shifted left by 6, plus 0x28, which is 0x628.
  EXPECT_EQ(decode_utf8("\xd8\xa8"), U"\u0628");
  EXPECT_EQ(decode_utf8("a\xff"), U"a\uFFFD");
  EXPECT_EQ(decode_utf8("\xd8"), U"\uFFFD");                  // truncated
  EXPECT_EQ(decode_utf8("\xc0\xaf"), U"\uFFFD\uFFFD");        // overlong
  // One replacement stands for each byte, three here, not one for the whole sequence.
  EXPECT_EQ(decode_utf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
  EXPECT_EQ(encode_utf8(decode_utf8("سلام 😀")), "سلام 😀");
}
