#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "drawing/Texture2D.h"
#include "tools/doodle/QuickDraw.h"
#include "tools/doodle/Replay.h"
#include "tools/doodle/TensorFile.h"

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

// Drawings that come as pictures, not strokes (the 28 x 28 bitmaps), read from a tensor file of
// ink-high pictures: each is enlarged onto a board as the AI board would show it and goes through
// the recognition input, so it reaches training in the same crop, scale and grey levels as a
// drawing made in the game. Class names, drawing indices and variants are kept.
struct PicturePrepSettings {
    std::string inPath;
    std::string outPath;
    unsigned jobs = 1;
};

// Board pixels per picture pixel: a 28-pixel drawing becomes a board drawing of a few hundred
// pixels, well above the recognition input's smallest.
inline constexpr int kPictureBoardScale = 8;

PrepSummary RunPicturePrep(const PicturePrepSettings& settings);

// The board picture of one record: white paper, the record's ink in grey, enlarged smoothly.
drawing::Texture2D PictureBoard(const TensorRecord& picture, int scale = kPictureBoardScale);

// Runs `work(i)` for i in [0, count) on `jobs` threads.
void ParallelFor(size_t count, unsigned jobs, const std::function<void(size_t)>& work);

}  // namespace doodle
