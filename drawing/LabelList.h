#pragma once
// Label lists: one class name per line, lines separated by CR LF; the index of a line is the
// class index.

#include <string>
#include <string_view>
#include <vector>

namespace drawing {

// Splits on "\r\n", keeping empty entries (a trailing line break gives an empty last entry).
std::vector<std::string> SplitLabels(std::string_view text);

}  // namespace drawing
