#pragma once
// The rich-text tags the game writes: <sprite=N>, <color=NAME|#RRGGBB>…</color>, <size=N>…</size>,
// <b>…</b>, and line breaks (a newline character or the two characters "\n"). Anything that is not
// a known tag stays in the text as written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace engine::text {

// Stands in the plain text wherever an inline sprite sits.
inline constexpr char32_t kSpriteChar = U'\uFFFC';
// Bounds of what a tag may ask for: a sprite sheet index, and a text size in pixels (larger
// sizes are cut to it; no screen shows a bigger letter).
inline constexpr float kMaxSpriteIndex = 9999;
inline constexpr float kMaxTextSize = 1000;

struct CharStyle {
  float size = 36;
  Color color = Color::black();
  bool bold = false;
  int sprite = -1;  // sprite index when this character is kSpriteChar
  bool operator==(const CharStyle&) const = default;
};

struct StyledText {
  std::u32string chars;           // tags removed, sprites as kSpriteChar, breaks as '\n'
  std::vector<CharStyle> styles;  // one per character
};

StyledText parse_rich_text(std::string_view utf8, const CharStyle& base, bool rich_text = true);

}  // namespace engine::text
