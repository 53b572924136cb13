#pragma once
// The hidden board the recogniser looks at: strokes drawn thick and opaque black on white by the
// engine's rasterizer (the AI board's "camera"), then read back for the recognition input.

#include <span>
#include <vector>

#include "drawing/Texture2D.h"
#include "drawing/Vector3.h"
#include "engine/render/image.h"

namespace drawing {

class AIBoard {
public:
    // A new AI-board picture: white (red reads exactly 1.0).
    static engine::render::Image NewPicture();

    // Draws one stroke (its rendered polyline in canvas units) of `width` canvas units.
    static void DrawStroke(engine::render::Image& picture, std::span<const Vector3> polyline, float width,
                           engine::Color color);

    // The read-back: the same pixels as floats, rows turned to count from the bottom.
    static Texture2D ConvertRenderTextureToTexture2D(const engine::render::Image& rt);
};

}  // namespace drawing
