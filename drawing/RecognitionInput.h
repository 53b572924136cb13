#pragma once
// The conversion of a picture of the AI board into the network's input: crop to the ink, scale
// the longer side to 28 pixels, stretch the grey levels, pad to a 32 x 32 square, and write the
// inverted grey values into a 1 x 32 x 32 x 1 tensor (top row first, ink high, 0-255).

#include <stdexcept>

#include "drawing/Texture2D.h"
#include "platform/inference/tensor.h"

namespace drawing {

// A drawing the recogniser refuses ("texture is too small").
class ConstraintException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RecognitionInput {
public:
    static constexpr float ResizeFactor = 0.9f;
    static constexpr float MinColorCorrectionBound = 0.75f;
    static constexpr float MaxColorCorrectionBound = 1.0f;
    static constexpr int MinimumDrawingSize = 50;
    static constexpr int TargetInputSize = 28;
    static constexpr int ExtraGap = 4;
    static constexpr int InputSide = TargetInputSize + ExtraGap;

    struct Result {
        platform::inference::Tensor tensor;
        Texture2D square;  // the picture the tensor was made from (the preview)
    };

    // Every step after the read-back; `board` is the AI board's picture. Throws
    // ConstraintException("texture is too small") for a drawing under 50 pixels both ways.
    static Result FromBoardPicture(const Texture2D& board);

    static Texture2D CropEmptySpaces(const Texture2D& texture);
    static void ChangeMinMaxValues(Texture2D& texture);
    static Texture2D MakeSquareShape(const Texture2D& texture, int extraGap);
    static platform::inference::Tensor ConvertTextureToTensor(const Texture2D& texture);
};

}  // namespace drawing
