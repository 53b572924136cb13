#include <gtest/gtest.h>

#include "drawing/LabelList.h"

namespace drawing {
namespace {

TEST(LabelList, SplitsOnCrLfKeepingEmptyEntries) {
    struct Case {
        std::string text;
        std::vector<std::string> labels;
    };
    std::vector<Case> cases{
        {"cat\r\ndog\r\n", {"cat", "dog", ""}},
        {"cat\r\n\r\ndog", {"cat", "", "dog"}},
        {"one", {"one"}},
        {"", {""}},
        {"a\nb\r\nc", {"a\nb", "c"}},  // a bare LF is part of the label
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLabels(c.text), c.labels) << c.text;
}

}  // namespace
}  // namespace drawing
