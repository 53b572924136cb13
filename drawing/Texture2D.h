#pragma once
// The pictures the recognition input works on: colour pixels with float channels 0-1, indexed by
// column x from the left and row y from the bottom (the graphics device's convention).

#include <cstddef>
#include <vector>

#include "engine/core/color.h"

namespace drawing {

class Texture2D {
public:
    Texture2D() = default;
    Texture2D(int width, int height, engine::Color fill = engine::Color::transparent());

    int width() const { return _width; }
    int height() const { return _height; }

    engine::Color& At(int x, int y) { return _pixels[static_cast<std::size_t>(y) * _width + x]; }
    const engine::Color& At(int x, int y) const { return _pixels[static_cast<std::size_t>(y) * _width + x]; }

    // Rows of `width` pixels, bottom row first.
    std::vector<engine::Color>& Pixels() { return _pixels; }
    const std::vector<engine::Color>& Pixels() const { return _pixels; }

    // A copy of the block with its lower-left corner at (x, y).
    Texture2D GetBlock(int x, int y, int blockWidth, int blockHeight) const;
    // Copies `source` in with its lower-left corner at (x, y); parts outside are dropped.
    void SetBlock(int x, int y, const Texture2D& source);

    // Changes the size; the pixels become `fill`.
    void Reinitialize(int width, int height, engine::Color fill = engine::Color::transparent());

private:
    int _width = 0;
    int _height = 0;
    std::vector<engine::Color> _pixels;
};

}  // namespace drawing
