#pragma once
// Shrinks a picture in small steps so that thin strokes survive a large reduction.

#include <optional>

#include "drawing/Texture2D.h"

namespace drawing {

enum class FilterMode { Point, Bilinear, Trilinear };

class TextureScaler {
public:
    // Scales `tex` in place to (targetWidth, targetHeight); a missing side follows the aspect
    // ratio. While the width is more than twice the target, each step shrinks both sides by
    // `resizeFactor`; a last step lands on the exact size. Returns `tex`. Throws
    // std::invalid_argument("Either targetWidth or targetHeight must be set!") without a target.
    static Texture2D& Scale(Texture2D& tex, std::optional<int> targetWidth, std::optional<int> targetHeight,
                            float resizeFactor, FilterMode mode);

    // One resampling step of the whole picture to (width, height). Bilinear and trilinear
    // filtering sample the four nearest pixels (edges clamp); point filtering takes the nearest.
    static void Rescale(Texture2D& tex, int width, int height, FilterMode mode);
};

}  // namespace drawing
