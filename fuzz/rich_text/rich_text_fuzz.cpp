// Feeds arbitrary bytes to the rich-text parser (the first byte picks plain or rich). Every
// text parses; what comes out must be consistent: one style a character, sprites only where
// a sprite stands, sizes a face can be made at.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/text/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine::text;
  if (size == 0) return 0;
  const bool rich = data[0] & 1;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  CharStyle base;
  base.bold = data[0] & 2;
  StyledText out = parse_rich_text(text, base, rich);
  if (out.chars.size() != out.styles.size()) std::abort();
  for (std::size_t i = 0; i < out.chars.size(); ++i) {
    const CharStyle& st = out.styles[i];
    // Only a tag makes a sprite (U+FFFC typed as text stays a character).
    if (st.sprite >= 0 && (!rich || out.chars[i] != kSpriteChar)) std::abort();
    if (!(st.size > 0) || !std::isfinite(st.size)) std::abort();
    if (out.chars[i] == U'\r') std::abort();
  }
  return 0;
}
