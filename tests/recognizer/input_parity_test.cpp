// The network input of a drawing must be the same on the phone (arm64) as on the machine that
// prepares the training data (x86-64): the model learnt exactly those grey values. A fixed set
// of made-up drawings goes through the game's whole road (AI board, read-back, recognition
// input) and the values are compared with the ones the x86-64 build gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "tools/doodle/Replay.h"

namespace {

// splitmix64: the same numbers from every compiler and standard library.
struct Numbers {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A dataset coordinate 0..255 with a fraction of 1/64.
    float coordinate() { return static_cast<float>(next() % (256 * 64)) / 64.0f; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

doodle::DatasetDrawing MadeUpDrawing(Numbers& numbers) {
    doodle::DatasetDrawing drawing{"made-up", {}};
    const int strokes = 1 + numbers.below(5);
    for (int s = 0; s < strokes; ++s) {
        doodle::DatasetStroke stroke;
        const int points = 2 + numbers.below(24);
        for (int p = 0; p < points; ++p) stroke.push_back({numbers.coordinate(), numbers.coordinate()});
        drawing.strokes.push_back(std::move(stroke));
    }
    return drawing;
}

TEST(RecognitionInputParity, MadeUpDrawingsGiveTheGreyValuesOfTheX86Build) {
    // FNV-1a over every grey value of every input, as the x86-64 build computes it.
    constexpr uint64_t kX86Digest = 0xbba34cd78bcc49efull;
    constexpr int kDrawings = 400;
    Numbers numbers{20261225};
    uint64_t digest = 0xcbf29ce484222325ull;
    int built = 0;
    for (int i = 0; i < kDrawings; ++i) {
        auto input = doodle::BuildInput(MadeUpDrawing(numbers), 0, {}, 0, 0, 0);
        if (!input) continue;
        ++built;
        for (float v : input->tensor.values()) digest = (digest ^ static_cast<uint8_t>(v)) * 0x100000001b3ull;
    }
    EXPECT_GT(built, kDrawings * 9 / 10);
    char hex[19];
    std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(digest));
    EXPECT_EQ(digest, kX86Digest) << "digest " << hex
                                  << ": the network input differs from the x86-64 build's (a fused multiply-add, "
                                     "or a maths function of another library, is the usual cause)";
}

}  // namespace
