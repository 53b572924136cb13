/*
 * Resamples pictures in two separate passes, along rows and then between them. Scale works out a
 * missing side, shrinks step by step through Rescale and finishes with one exact Rescale. Taps
 * works out beforehand which two source pixels feed each target pixel, and with what weight, so
 * both axes share the same arithmetic.
 */
#include "drawing/TextureScaler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace drawing {

namespace {

struct Tap {
    int first;
    int second;
    float weight;  // of `second`
};

// Sample positions of the destination pixel centres along one axis.
std::vector<Tap> Taps(int sourceSize, int targetSize, FilterMode mode) {
    std::vector<Tap> taps(targetSize);
    float step = static_cast<float>(sourceSize) / static_cast<float>(targetSize);
    for (int i = 0; i < targetSize; ++i) {
        // Pixel centres lie at half positions. Going from 4 pixels to 2, the step is 2 and target
        // 0 sits at 1.0; less the half that is 0.5, so source pixels 0 and 1 mix equally.
        float position = (static_cast<float>(i) + 0.5f) * step;
        if (mode == FilterMode::Point) {
            int nearest = std::clamp(static_cast<int>(position), 0, sourceSize - 1);
            taps[i] = {nearest, nearest, 0.0f};
            continue;
        }
        float centre = position - 0.5f;
        int first = static_cast<int>(std::floor(centre));
        float weight = centre - static_cast<float>(first);
        // Near an edge both indices may clamp to the same pixel, which makes the weight harmless:
        // going from 2 to 4, target 0 has centre -0.25 and reads pixel 0 twice.
        taps[i] = {std::clamp(first, 0, sourceSize - 1), std::clamp(first + 1, 0, sourceSize - 1), weight};
    }
    return taps;
}

}  // namespace

void TextureScaler::Rescale(Texture2D& tex, int width, int height, FilterMode mode) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("rescale size must be positive");
    if (tex.width() == 0 || tex.height() == 0) throw std::invalid_argument("cannot rescale an empty texture");
    std::vector<Tap> columns = Taps(tex.width(), width, mode);
    std::vector<Tap> rows = Taps(tex.height(), height, mode);
    // Horizontal pass per needed source row, then the vertical blend.
    Texture2D target(width, height);
    std::vector<engine::Color> lower(width), upper(width);
    auto filterRow = [&](int sourceRow, std::vector<engine::Color>& out) {
        const engine::Color* row = &tex.At(0, sourceRow);
        for (int x = 0; x < width; ++x) out[x] = engine::Color::lerp_unclamped(row[columns[x].first], row[columns[x].second], columns[x].weight);
    };
    // The source rows held in the two buffers; -1 matches no row, so the first pass fills both.
    int lowerRow = -1, upperRow = -1;
    for (int y = 0; y < height; ++y) {
        const Tap& tap = rows[y];
        if (tap.first != lowerRow) {
            // Moving up by one source row turns the old upper row into the new lower one, so
            // swapping saves filtering it again.
            if (tap.first == upperRow) {
                std::swap(lower, upper);
                std::swap(lowerRow, upperRow);
            } else {
                filterRow(tap.first, lower);
                lowerRow = tap.first;
            }
        }
        if (tap.second != upperRow) {
            filterRow(tap.second, upper);
            upperRow = tap.second;
        }
        engine::Color* out = &target.At(0, y);
        for (int x = 0; x < width; ++x) out[x] = engine::Color::lerp_unclamped(lower[x], upper[x], tap.weight);
    }
    // Replaced only now, because filterRow reads from tex until the last row is done.
    tex = std::move(target);
}

Texture2D& TextureScaler::Scale(Texture2D& tex, std::optional<int> targetWidth, std::optional<int> targetHeight,
                                float resizeFactor, FilterMode mode) {
    if (!targetWidth && !targetHeight) throw std::invalid_argument("Either targetWidth or targetHeight must be set!");
    if (tex.width() == 0 || tex.height() == 0) throw std::invalid_argument("cannot scale an empty texture");
    // Written as a negated range so that NaN is refused too. A factor of 1 would keep the loop
    // below from ending.
    if (!(resizeFactor > 0.0f && resizeFactor < 1.0f)) throw std::invalid_argument("resize factor must lie between 0 and 1");
    if (!targetHeight) {
        // A 56 x 40 picture with target width 28 gets height 20. The minimum of 1 keeps a very
        // flat picture from rounding down to nothing, which Rescale would refuse.
        targetHeight = std::max(1, static_cast<int>(static_cast<float>(*targetWidth) / tex.width() * tex.height()));
    } else if (!targetWidth) {
        targetWidth = std::max(1, static_cast<int>(static_cast<float>(*targetHeight) / tex.height() * tex.width()));
    }
    // With width 100, target 20 and factor 0.5, the steps give 50 and 25, then the last call makes
    // it 20.
    while (tex.width() >= 2 && tex.height() >= 2 && tex.width() > 2 * *targetWidth) {
        Rescale(tex, static_cast<int>(tex.width() * resizeFactor), static_cast<int>(tex.height() * resizeFactor), mode);
    }
    Rescale(tex, *targetWidth, *targetHeight, mode);
    return tex;
}

}  // namespace drawing
