/*
 * Stores a picture as one flat pixel array and copies rectangles out of it and into it. The two
 * directions treat bounds differently: reading a block that sticks out throws, while writing one
 * clips it.
 */
#include "drawing/Texture2D.h"

#include <algorithm>
#include <stdexcept>

namespace drawing {

Texture2D::Texture2D(int width, int height, engine::Color fill) { Reinitialize(width, height, fill); }

void Texture2D::Reinitialize(int width, int height, engine::Color fill) {
    if (width < 0 || height < 0) throw std::invalid_argument("texture size is negative");
    _width = width;
    _height = height;
    // The cast comes before the product, so the pixel count is computed in size_t and not in int.
    _pixels.assign(static_cast<size_t>(width) * height, fill);
}

Texture2D Texture2D::GetBlock(int x, int y, int blockWidth, int blockHeight) const {
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > _width || y + blockHeight > _height) {
        throw std::out_of_range("texture block lies outside the texture");
    }
    Texture2D block(blockWidth, blockHeight);
    for (int row = 0; row < blockHeight; ++row) {
        const engine::Color* from = &At(x, y + row);
        std::copy(from, from + blockWidth, &block.At(0, row));
    }
    return block;
}

void Texture2D::SetBlock(int x, int y, const Texture2D& source) {
    // A 5 wide source at x = -2 skips its columns 0 and 1; columns 2 to 4 land on 0 to 2.
    int firstColumn = std::max(0, -x);
    int lastColumn = std::min(source.width(), _width - x);
    for (int row = std::max(0, -y); row < source.height() && y + row < _height; ++row) {
        for (int column = firstColumn; column < lastColumn; ++column) At(x + column, y + row) = source.At(column, row);
    }
}

}  // namespace drawing
