/*
 * Cuts label text by searching repeatedly for CR LF; a lone LF stays inside its label, and empty
 * text yields one empty label.
 */
#include "drawing/LabelList.h"

namespace drawing {

std::vector<std::string> SplitLabels(std::string_view text) {
    std::vector<std::string> labels;
    size_t start = 0;
    for (;;) {
        size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            labels.emplace_back(text.substr(start));
            return labels;
        }
        labels.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
}

}  // namespace drawing
