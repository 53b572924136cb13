/*
 * Checks the way from a board picture to the tensor the network reads, and the scaler it relies
 * on. The picture is cropped to its ink, its longer side is scaled to 28, and the result is
 * centred on a white 32 x 32 square, with the greys stretched along the way. The tensor holds ink
 * rather than brightness: black becomes 255 and white 0. Texture rows count from the bottom and
 * tensor rows from the top, so expected rows differ between the two.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/RecognitionInput.h"
#include "drawing/TextureScaler.h"

namespace drawing {
namespace {

constexpr engine::Color kBlack{0, 0, 0, 1};

Texture2D WhiteBoard(int width, int height) { return Texture2D(width, height, engine::Color::white()); }

// The point (x, y) is the lower-left corner. Nothing is clipped, so the rectangle must lie inside
// the texture.
void FillRect(Texture2D& texture, int x, int y, int width, int height, engine::Color color) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) texture.At(column, row) = color;
}

// Bounding box of the dark cells of the 32 x 32 square (value above `threshold`), in tensor rows
// (0 = top) and columns.
struct Box {
    // The box starts inside out, so the first dark cell sets all four sides. If there is none,
    // right stays -1, which callers can test for.
    int top = 32, bottom = -1, left = 32, right = -1;
};
Box InkBox(const platform::inference::Tensor& tensor, float threshold) {
    Box box;
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column)
            if (tensor.at({0, row, column, 0}) > threshold) {
                box.top = std::min(box.top, row);
                box.bottom = std::max(box.bottom, row);
                box.left = std::min(box.left, column);
                box.right = std::max(box.right, column);
            }
    return box;
}

TEST(RecognitionInput, EmptyBoardIsTooSmall) {
    Texture2D board = WhiteBoard(256, 256);
    // Caught by hand instead of with a throw macro, because the message is part of what is
    // checked.
    try {
        RecognitionInput::FromBoardPicture(board);
        FAIL() << "an empty board must be refused";
    } catch (const ConstraintException& error) {
        EXPECT_STREQ(error.what(), "texture is too small");
    }
}

TEST(RecognitionInput, SizeLimitNeedsOneSideOfFifty) {
    struct Case {
        int width, height;
        bool refused;
    };
    // A drawing is refused only if both sides are under 50: 49 x 49 fails, while 50 x 3 passes
    // however thin it is.
    for (Case c : {Case{49, 49, true}, Case{50, 3, false}, Case{3, 50, false}, Case{1, 1, true}}) {
        Texture2D board = WhiteBoard(256, 256);
        FillRect(board, 10, 20, c.width, c.height, kBlack);
        bool refused = false;
        try {
            RecognitionInput::FromBoardPicture(board);
        } catch (const ConstraintException&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.width << " x " << c.height;
    }
}

TEST(RecognitionInput, CropFindsTheInkBox) {
    Texture2D board = WhiteBoard(100, 80);
    FillRect(board, 10, 5, 3, 2, kBlack);     // lower-left mark
    FillRect(board, 60, 40, 5, 10, kBlack);  // upper-right mark
    Texture2D cropped = RecognitionInput::CropEmptySpaces(board);
    // The marks cover columns 10 to 64 and rows 5 to 49, so one box around both is 55 x 45.
    EXPECT_EQ(cropped.width(), 65 - 10);
    EXPECT_EQ(cropped.height(), 50 - 5);
    EXPECT_EQ(cropped.At(0, 0), kBlack);
    EXPECT_EQ(cropped.At(cropped.width() - 1, cropped.height() - 1), kBlack);
    // The lower-right corner belongs to neither mark; it is white because the crop spans the gap
    // between them.
    EXPECT_EQ(cropped.At(cropped.width() - 1, 0), engine::Color::white());
}

TEST(RecognitionInput, CropOfEmptyPictureIsOnePixel) {
    Texture2D cropped = RecognitionInput::CropEmptySpaces(WhiteBoard(40, 30));
    // An empty picture gives a single pixel, not a texture of size zero, and that falls under the
    // limit of 50 that refuses empty boards.
    EXPECT_EQ(cropped.width(), 1);
    EXPECT_EQ(cropped.height(), 1);
}

TEST(RecognitionInput, HorizontalLineIsScaledAndCentred) {
    Texture2D board = WhiteBoard(300, 100);
    // The ink is 200 x 20. Scaling the width to 28 gives a height of 20 * 28 / 200 = 2.8, cut to
    // 2, and the 30 rows left over split into 15 and 15.
    FillRect(board, 40, 30, 200, 20, kBlack);
    auto result = RecognitionInput::FromBoardPicture(board);
    ASSERT_EQ(result.tensor.shape(), (std::vector<int>{1, 32, 32, 1}));
    ASSERT_EQ(result.square.width(), 32);
    // The scaled line is 28 x 2: 2 white columns on each side, 15 white rows below, 15 above.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool inLine = x >= 2 && x < 30 && y >= 15 && y < 17;
            // Compared exactly, so no grey may be left along the edges of the line.
            EXPECT_EQ(result.square.At(x, y).r, inLine ? 0.0f : 1.0f) << x << "," << y;
        }
    Box box = InkBox(result.tensor, 0);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 29);
    // Rows 15 and 16 swap places when flipped, so this box looks the same either way up;
    // TensorFirstRowIsTopRow is what pins the direction.
    EXPECT_EQ(box.top, 15);  // tensor rows count from the top: 32 - 17
    EXPECT_EQ(box.bottom, 16);
    EXPECT_EQ(result.tensor.at({0, 15, 2, 0}), 255.0f);
    EXPECT_EQ(result.tensor.at({0, 0, 0, 0}), 0.0f);
}

TEST(RecognitionInput, SquareDrawingTakesTheHeightBranch) {
    Texture2D board = WhiteBoard(200, 200);
    FillRect(board, 50, 50, 100, 100, kBlack);
    Texture2D cropped = RecognitionInput::CropEmptySpaces(board);
    // Equal sides leave either one free to lead. Here the height is given and the width, left out,
    // has to follow from the aspect ratio.
    TextureScaler::Scale(cropped, std::nullopt, RecognitionInput::TargetInputSize, RecognitionInput::ResizeFactor,
                         FilterMode::Trilinear);
    EXPECT_EQ(cropped.height(), 28);
    EXPECT_EQ(cropped.width(), static_cast<int>(28.0f / 100 * 100));
    auto result = RecognitionInput::FromBoardPicture(board);
    EXPECT_EQ(result.square.width(), 32);
    // A side of 28 in a square of 32 leaves 2 rows of padding at each end.
    EXPECT_EQ(result.square.At(16, 1).r, 1.0f);  // padding below
    EXPECT_EQ(result.square.At(16, 2).r, 0.0f);  // ink from row 2
}

TEST(RecognitionInput, PaleGreyIsCroppedButWhitened) {
    Texture2D board = WhiteBoard(200, 200);
    engine::Color paleGrey{0.95f, 0.95f, 0.95f, 1};
    FillRect(board, 20, 30, 120, 60, paleGrey);
    Texture2D cropped = RecognitionInput::CropEmptySpaces(board);
    // The crop keeps the full 120 x 60, so even a grey of 0.95 counts as ink at this stage; only
    // the later stretch pushes it towards white.
    EXPECT_EQ(cropped.width(), 120);
    EXPECT_EQ(cropped.height(), 60);
    auto result = RecognitionInput::FromBoardPicture(board);
    // (0.95 - 0.75) * 4 = 0.8: nearly white, ink value 255 - trunc(0.8 * 255) = 51 at most.
    for (float value : result.tensor.values()) EXPECT_LE(value, 52.0f);
    // The faint value of about 51 is still above 40. Without such a cell, right would be -1.
    EXPECT_GT(InkBox(result.tensor, 40).right, 0);
}

TEST(RecognitionInput, StretchMapsGreyRangeAndNaN) {
    Texture2D texture(5, 1);
    float reds[] = {0.5f, 0.75f, 0.875f, 1.0f, std::nanf("")};
    // The other channels get different values, to show that the result depends on red alone and
    // that alpha is reset to 1.
    for (int x = 0; x < 5; ++x) texture.At(x, 0) = {reds[x], 0.2f, 0.3f, 0.4f};
    RecognitionInput::ChangeMinMaxValues(texture);
    // Each value becomes (red - 0.75) * 4, held between 0 and 1: 0.5 would give -1 and becomes 0,
    // while 0.875 gives 0.5. NaN ends up as 0, that is, as ink.
    float expected[] = {0, 0, 0.5f, 1, 0};
    for (int x = 0; x < 5; ++x) {
        EXPECT_FLOAT_EQ(texture.At(x, 0).r, expected[x]);
        EXPECT_EQ(texture.At(x, 0).g, texture.At(x, 0).r);
        EXPECT_EQ(texture.At(x, 0).a, 1.0f);
    }
}

TEST(RecognitionInput, TensorFirstRowIsTopRow) {
    Texture2D square(32, 32, engine::Color::white());
    square.At(5, 31) = kBlack;            // top row of the picture
    square.At(7, 0) = {0.5f, 0, 0, 1};  // bottom row
    auto tensor = RecognitionInput::ConvertTextureToTensor(square);
    EXPECT_EQ(tensor.at({0, 0, 5, 0}), 255.0f);
    // 0.5 * 255 is 127.5, cut to 127 before it is subtracted, so the ink value is 128.
    EXPECT_EQ(tensor.at({0, 31, 7, 0}), 255.0f - 127.0f);
    // The mark in column 5 sits in the top row, so it must not turn up in the bottom one.
    EXPECT_EQ(tensor.at({0, 31, 5, 0}), 0.0f);
}

TEST(TextureScaler, NeedsATarget) {
    Texture2D texture(10, 10, engine::Color::white());
    try {
        // With neither side given there is nothing to derive the other from.
        TextureScaler::Scale(texture, std::nullopt, std::nullopt, 0.9f, FilterMode::Bilinear);
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Either targetWidth or targetHeight must be set!");
    }
}

TEST(TextureScaler, ThinStrokeSurvivesReduction) {
    // A 2-pixel stroke across a 512-pixel picture is 0.1 pixels at 28: the progressive steps keep
    // it visible as a faint line rather than losing it between samples.
    Texture2D texture(512, 512, engine::Color::white());
    FillRect(texture, 0, 255, 512, 2, kBlack);
    TextureScaler::Scale(texture, 28, std::nullopt, 0.9f, FilterMode::Trilinear);
    ASSERT_EQ(texture.width(), 28);
    ASSERT_EQ(texture.height(), 28);
    float darkest = 1;
    // The whole picture is searched, so the test does not depend on which row the line ends up in.
    for (const engine::Color& pixel : texture.Pixels()) darkest = std::min(darkest, pixel.r);
    EXPECT_LT(darkest, 0.98f);
    EXPECT_EQ(texture.At(0, 0).r, 1.0f);  // uniform white stays exactly white
}

TEST(TextureScaler, KeepsOrientation) {
    Texture2D texture(100, 100, engine::Color::white());
    FillRect(texture, 0, 0, 20, 20, kBlack);  // lower-left corner
    TextureScaler::Scale(texture, 28, 28, 0.9f, FilterMode::Bilinear);
    // The black corner shrinks from 20 to 5.6 pixels, so (1, 1) lies well inside it and (26, 26)
    // is far away in the opposite corner.
    EXPECT_LT(texture.At(1, 1).r, 0.1f);
    EXPECT_EQ(texture.At(26, 26).r, 1.0f);
}

TEST(TextureScaler, SamplesAtThePixelCentres) {
    // Pixel i covers [i, i + 1): halving blends each pair evenly, enlarging keeps the end pixels
    // and blends a quarter and three quarters between them.
    struct Case {
        std::vector<float> source;
        int size;
        FilterMode mode;
        std::vector<float> expected;
    };
    // A target pixel i is sampled at (i + 0.5) * source / target - 0.5. For 4 to 3 and i = 0 that
    // is 1/6, hence 0.2 / 6. For 2 to 4 the first sample falls at -0.25 and is held at the edge
    // pixel. Point mode takes the pixel the centre falls in: 4 to 2 puts the centres at 1 and 3,
    // giving 0.2 and 1.
    const Case cases[] = {
        {{0, 0.2f, 0.6f, 1}, 2, FilterMode::Bilinear, {0.1f, 0.8f}},
        {{0, 0.2f, 0.6f, 1}, 3, FilterMode::Bilinear, {0.2f / 6, 0.4f, 0.6f + 0.4f * 5 / 6}},
        {{0.2f, 1}, 4, FilterMode::Bilinear, {0.2f, 0.4f, 0.8f, 1}},
        {{0, 0.2f, 0.6f, 1}, 2, FilterMode::Point, {0.2f, 1}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.source.size());
        // Each case runs once along a row and once along a column, with the other side kept at 1,
        // so both axes must sample alike.
        for (bool alongColumns : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + " to " + std::to_string(c.size) + (alongColumns ? " rows" : " columns"));
            // Returns a reference, so the same helper fills the source and reads the result after
            // the rescale.
            auto at = [&](Texture2D& texture, int i) -> engine::Color& { return alongColumns ? texture.At(0, i) : texture.At(i, 0); };
            Texture2D texture(alongColumns ? 1 : n, alongColumns ? n : 1);
            for (int i = 0; i < n; ++i) at(texture, i) = {c.source[i], 0, 0, 1};
            TextureScaler::Rescale(texture, alongColumns ? 1 : c.size, alongColumns ? c.size : 1, c.mode);
            for (int i = 0; i < c.size; ++i) EXPECT_NEAR(at(texture, i).r, c.expected[i], 1e-6) << i;
        }
    }
}

}  // namespace
}  // namespace drawing
