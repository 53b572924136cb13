/*
 * Turns a picture of the board into the network's tensor: crop to the ink, scale, stretch the
 * contrast, centre on a white square, then invert into ink values. Only the red channel is read,
 * so the drawing is treated as grey. Texture rows count from the bottom, while the tensor starts
 * with the top row.
 */
#include "drawing/RecognitionInput.h"

#include <algorithm>
#include <cmath>

#include "drawing/TextureScaler.h"

namespace drawing {

using platform::inference::Tensor;

Texture2D RecognitionInput::CropEmptySpaces(const Texture2D& texture) {
    const int width = texture.width();
    const int height = texture.height();
    // Bounds are half-open: ink in columns 10 to 40 gives left 10, right 41 and width 31. The
    // starting values are neutral, so blank rows do not widen the box.
    int bottom = -1, top = 0;
    int left = width, right = 1;
    for (int y = 0; y < height; ++y) {
        const engine::Color* row = &texture.At(0, y);
        int first = width, lastPlusOne = 1;
        for (int x = 0; x < width; ++x) {
            if (row[x].r < 1.0f) {  // anything short of pure white is ink
                if (first == width) first = x;
                lastPlusOne = x + 1;
            }
        }
        if (first < width) {
            if (bottom < 0) bottom = y;
            top = y + 1;
        }
        left = std::min(left, first);
        right = std::max(right, lastPlusOne);
    }
    // A blank picture 256 wide arrives with left 256 and right 1; these corrections reduce it to a
    // 1 x 1 block at the corner.
    if (bottom < 0) {
        bottom = 0;
        top = 1;
    }
    if (left > right) left = 0;
    right = std::min(right, width);
    return texture.GetBlock(left, bottom, right - left, top - bottom);
}

void RecognitionInput::ChangeMinMaxValues(Texture2D& texture) {
    const float range = MaxColorCorrectionBound - MinColorCorrectionBound;
    for (engine::Color& pixel : texture.Pixels()) {
        float v = (pixel.r - MinColorCorrectionBound) / range;
        // clamp would let NaN through, and 0 / 0 arises if both bounds are equal and the pixel
        // matches them.
        if (std::isnan(v)) v = 0.0f;
        v = std::clamp(v, 0.0f, 1.0f);
        pixel = {v, v, v, 1.0f};
    }
}

Texture2D RecognitionInput::MakeSquareShape(const Texture2D& texture, int extraGap) {
    const int side = std::max(texture.width(), texture.height()) + extraGap;
    Texture2D square(side, side, engine::Color::white());
    // A 24 x 9 drawing with a gap of 4 gets side 28 and offset (2, 9); the odd spare row ends up
    // on top.
    square.SetBlock((side - texture.width()) / 2, (side - texture.height()) / 2, texture);
    return square;
}

Tensor RecognitionInput::ConvertTextureToTensor(const Texture2D& texture) {
    const int side = texture.width();
    Tensor tensor({1, side, side, 1});
    const auto& pixels = texture.Pixels();
    auto values = tensor.values();
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            // White 1.0 becomes 0, black 0.0 becomes 255, and 0.5 becomes 255 - 127 = 128.
            float red = pixels[static_cast<size_t>(i) * side + j].r;
            // Row i counts from the bottom; the tensor stores the top row first.
            values[static_cast<size_t>(side - 1 - i) * side + j] = 255.0f - std::trunc(red * 255.0f);
        }
    }
    return tensor;
}

RecognitionInput::Result RecognitionInput::FromBoardPicture(const Texture2D& board) {
    Texture2D cropped = CropEmptySpaces(board);
    // Both sides must be short to be refused, so a long thin stroke still passes.
    if (cropped.width() < MinimumDrawingSize && cropped.height() < MinimumDrawingSize) {
        throw ConstraintException("texture is too small");
    }
    // The longer side gets the target size; on a tie it is the height.
    if (cropped.width() > cropped.height()) {
        TextureScaler::Scale(cropped, TargetInputSize, std::nullopt, ResizeFactor, FilterMode::Trilinear);
    } else {
        TextureScaler::Scale(cropped, std::nullopt, TargetInputSize, ResizeFactor, FilterMode::Trilinear);
    }
    ChangeMinMaxValues(cropped);
    Texture2D square = MakeSquareShape(cropped, ExtraGap);
    Tensor tensor = ConvertTextureToTensor(square);
    return {std::move(tensor), std::move(square)};
}

}  // namespace drawing
