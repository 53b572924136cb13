#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/doodle/QuickDraw.h"
#include "tools/doodle/Replay.h"

namespace doodle {

struct PrepSettings {
    std::string dataDir;
    std::string outPath;
    Split split = Split::Train;
    uint32_t augmentCopies = 0;  // augmented copies per drawing, besides the plain one
    uint64_t seed = 1;
    Augmentation augmentation;
    uint32_t limitPerClass = 0;  // 0 = every drawing
    unsigned jobs = 1;
};

struct PrepSummary {
    uint32_t classes = 0;
    uint32_t drawings = 0;
    uint32_t records = 0;
    uint32_t refused = 0;      // copies the recognition input refused (too small)
    uint32_t unreadable = 0;   // lines that were not a drawing
};

// Writes the tensor file; progress and unreadable lines go to stderr.
PrepSummary RunPrep(const PrepSettings& settings);

// Runs `work(i)` for i in [0, count) on `jobs` threads.
void ParallelFor(size_t count, unsigned jobs, const std::function<void(size_t)>& work);

}  // namespace doodle
