#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "tools/doodle/QuickDraw.h"

namespace doodle {

struct EvalSettings {
    std::string modelPath;
    std::string labelsPath;
    std::string dataDir;
    Split split = Split::Holdout;
    uint32_t limitPerClass = 0;
};

struct EvalSummary {
    uint32_t classes = 0;
    uint32_t drawings = 0;
    uint32_t top1 = 0;
    uint32_t top3 = 0;
};

// Prints one line per class and the overall line
// "top1=0.xxxx top3=0.xxxx classes=N drawings=M" last.
EvalSummary RunEval(const EvalSettings& settings, std::ostream& out);

}  // namespace doodle
