#pragma once
#include <string>
#include <string_view>

namespace engine::text {

// Decodes UTF-8; malformed bytes become U+FFFD so bad input never breaks layout.
std::u32string decode_utf8(std::string_view s);
std::string encode_utf8(std::u32string_view s);
void append_utf8(std::string& out, char32_t c);

}  // namespace engine::text
