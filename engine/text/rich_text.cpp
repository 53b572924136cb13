/*
 * Turns UTF-8 text with tags into two arrays of equal length, characters and their styles. One
 * pass keeps a stack of colours, a stack of sizes and a bold depth, and stamps their current state
 * on each character it emits. The base style lies at the bottom and is never popped, so surplus
 * closing tags change nothing.
 */
#include "engine/text/rich_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/text/utf8.h"

namespace engine::text {
namespace {

// Quotes go only when the same mark stands at both ends; a single one stays.
std::u32string_view trim_quotes(std::u32string_view v) {
  if (v.size() >= 2 && (v.front() == U'"' || v.front() == U'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// One character outside ASCII empties the whole result, which then matches no tag name and no
// number.
std::string ascii(std::u32string_view v) {
  std::string s;
  for (char32_t c : v) {
    if (c > 0x7f) return {};
    s.push_back(static_cast<char>(c));
  }
  return s;
}

// A finite number (from_chars also reads "inf" and "nan").
bool parse_number(std::u32string_view v, float& out) {
  std::string s = ascii(v);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole string must be used up, so "12px" is refused.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

StyledText parse_rich_text(std::string_view utf8, const CharStyle& base, bool rich_text) {
  std::u32string in = decode_utf8(utf8);
  StyledText out;
  out.chars.reserve(in.size());
  out.styles.reserve(in.size());
  std::vector<Color> colours{base.color};
  std::vector<float> sizes{base.size};
  int bold_depth = base.bold ? 1 : 0;
  auto current = [&] { return CharStyle{sizes.back(), colours.back(), bold_depth > 0, -1}; };
  auto push = [&](char32_t c, CharStyle st) {
    out.chars.push_back(c);
    out.styles.push_back(st);
  };

  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    // Dropped, so a CR LF pair gives one break.
    if (c == U'\r') continue;
    // This form is turned into a break even when rich_text is false.
    if (c == U'\\' && i + 1 < in.size() && in[i + 1] == U'n') {
      push(U'\n', current());
      ++i;
      continue;
    }
    if (rich_text && c == U'<') {
      size_t close = in.find(U'>', i + 1);
      if (close != std::u32string::npos) {
        std::u32string_view tag(in.data() + i + 1, close - i - 1);
        std::u32string_view name = tag, value;
        if (size_t eq = tag.find(U'='); eq != std::u32string_view::npos) {
          name = tag.substr(0, eq);
          value = trim_quotes(tag.substr(eq + 1));
        }
        std::string n = ascii(name);
        bool known = true;
        float number = 0;
        // The range is checked before the cast to int; a fraction is cut, so 3.7 selects sprite 3.
        if (n == "sprite" && parse_number(value, number) && number >= 0 && number <= kMaxSpriteIndex) {
          CharStyle st = current();
          st.sprite = static_cast<int>(number);
          push(kSpriteChar, st);
        } else if (n == "color" || n == "colour") {
          auto col = Color::parse(ascii(value));
          if (col)
            colours.push_back(*col);
          else
            known = false;
        } else if (n == "/color" || n == "/colour") {
          if (colours.size() > 1) colours.pop_back();
        } else if (n == "size" && parse_number(value, number) && number > 0) {
          sizes.push_back(std::min(number, kMaxTextSize));
        } else if (n == "/size") {
          if (sizes.size() > 1) sizes.pop_back();
        } else if (n == "b") {
          ++bold_depth;
        } else if (n == "/b") {
          // Closing tags cannot go below the base style's own boldness.
          if (bold_depth > (base.bold ? 1 : 0)) --bold_depth;
        } else {
          known = false;
        }
        if (known) {
          i = close;
          continue;
        }
      }
    }
    // For an unknown tag only the '<' is emitted and scanning goes on right after it. In "<x <b>"
    // the first tag reads as "x <b" and fails, but the "<b>" inside it is still recognised.
    push(c, current());
  }
  return out;
}

}  // namespace engine::text
