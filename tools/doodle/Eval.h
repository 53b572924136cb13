#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "tools/doodle/QuickDraw.h"

namespace doodle {

struct EvalSettings {
    std::string modelPath;
    std::string labelsPath;
    std::string dataDir;
    // The split asked for; without one, EvalSplit decides.
    std::optional<Split> split;
    // The stroke folder the model was trained from; empty when not known.
    std::string trainingDir;
    uint32_t limitPerClass = 0;
};

// The drawings eval scores: the split asked for; otherwise only the hold-out of the folder the
// model was trained from (its other drawings were seen in training), and every drawing of any
// other folder.
Split EvalSplit(const EvalSettings& settings);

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
