/*
 * Turns strokes in canvas units into the float texture the recogniser reads. A caller starts from
 * a blank picture, paints strokes into it one at a time, then converts the result; the picture
 * belongs to the caller and nothing is kept between calls. The vertical axis is flipped twice,
 * once when painting and once when reading back, so texture rows again count upwards like canvas
 * y.
 */
#include "drawing/AIBoard.h"

#include "drawing/BoardGeometry.h"
#include "engine/render/painter.h"

namespace drawing {

using engine::render::Image;
using engine::render::Vec2;

Image AIBoard::NewPicture() { return Image(board::AIBoardPixels, board::AIBoardPixels, engine::Color::white()); }

void AIBoard::DrawStroke(Image& picture, std::span<const Vector3> polyline, float width, engine::Color color) {
    if (polyline.empty()) return;
    const float half = board::AIBoardUnits / 2;
    std::vector<Vec2> pixels;
    pixels.reserve(polyline.size());
    // Canvas y grows upwards, picture rows downwards.
    for (const Vector3& p : polyline) {
        // The canvas origin is the board's centre: x = -half lands on pixel column 0 and y = +half
        // on row 0.
        pixels.push_back({(p.x + half) * board::AIPixelsPerUnit, (half - p.y) * board::AIPixelsPerUnit});
    }
    engine::render::Painter painter(picture);
    painter.stroke_polyline(pixels, engine::render::StrokeStyle::solid(width * board::AIPixelsPerUnit, color));
}

Texture2D AIBoard::ConvertRenderTextureToTexture2D(const Image& rt) {
    Texture2D texture(rt.width(), rt.height());
    for (int y = 0; y < rt.height(); ++y) {
        // With a height of 4, texture row 0 is read from picture row 3 and texture row 3 from
        // picture row 0.
        const engine::Pixel* row = rt.row(rt.height() - 1 - y);
        engine::Color* out = &texture.At(0, y);
        for (int x = 0; x < rt.width(); ++x) {
            const engine::Pixel& p = row[x];
            out[x] = engine::Color::from_bytes(p.r, p.g, p.b, p.a);
        }
    }
    return texture;
}

}  // namespace drawing
