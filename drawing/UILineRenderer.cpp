/*
 * Draws a list of points as a coloured, optionally textured stroke in the canvas. Callers set the
 * point count first and then the positions; draw converts them to pixels, works out widths and
 * colours and hands the result to the painter. The end of the file teaches the prefab reader to
 * load the material that supplies the texture.
 */
#include "drawing/UILineRenderer.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/services.h"

namespace drawing {

// Shrinking drops points from the end and keeps the rest; a negative count empties the line.
void UILineRenderer::SetPositionCount(int count) { _positions.resize(static_cast<size_t>(std::max(0, count))); }

void UILineRenderer::SetPosition(int index, const Vector3& position) {
    // An index beyond the current count is ignored and doesn't grow the list.
    if (index >= 0 && index < positionCount()) _positions[static_cast<size_t>(index)] = position;
}

void UILineRenderer::draw(engine::ui::DrawContext& ctx, const engine::ui::RectTransform& rt) {
    if (_positions.empty()) return;
    // The node's origin is its pivot; canvas units scale to pixels, y turns downwards.
    const engine::render::RectF& box = rt.screen_rect();
    const float scale = rt.canvas_scale();
    // With a box at x = 100, 200 wide, and pivot 0.5, the origin is 200; a point at x = 10 with
    // scale 2 lands on 220.
    const float originX = box.x + rt.pivot.x * box.w;
    const float originY = box.y + (1 - rt.pivot.y) * box.h;
    std::vector<engine::render::Vec2> pixels;
    pixels.reserve(_positions.size());
    for (const Vector3& p : _positions) pixels.push_back({originX + p.x * scale, originY - p.y * scale});
    engine::ui::DrawContext& c = ctx;
    auto tinted = [&](engine::Color color) {
        engine::Color out = color * this->color * tint;
        // The context's alpha touches only the opacity, so the stroke fades along with it.
        out.a *= c.alpha;
        return out;
    };
    // Only the two ends of the gradient are read; colour keys in between have no effect of their
    // own.
    engine::render::StrokeStyle style{startWidth * widthMultiplier * scale, endWidth * widthMultiplier * scale,
                                      tinted(colorGradient.Evaluate(0)), tinted(colorGradient.Evaluate(1))};
    // A textured pen lays its picture along the stroke: stretched once over the whole stroke,
    // or repeated at the picture's own proportions.
    if (material && material->mainTexture && !material->mainTexture->empty()) {
        style.texture = material->mainTexture.get();
        if (textureMode == LineTextureMode::Stretch) {
            float length = 0;
            for (size_t i = 1; i < pixels.size(); ++i) length += (pixels[i] - pixels[i - 1]).length();
            // A single point or coinciding points give length 0, so at least one pixel is used.
            style.texture_length = std::max(length, 1.0f);
        }
    }
    ctx.painter.stroke_polyline(pixels, style);
}

void UILineRenderer::reflect(engine::Reflection<UILineRenderer>& r) {
    r.inherit<engine::ui::Graphic>()
        .field("startWidth", &UILineRenderer::startWidth)
        .field("endWidth", &UILineRenderer::endWidth)
        .field("widthMultiplier", &UILineRenderer::widthMultiplier)
        .field("sortingOrder", &UILineRenderer::sortingOrder)
        .field("numCapVertices", &UILineRenderer::numCapVertices);
}

}  // namespace drawing

namespace engine {

// Null clears the material, while a missing member leaves that member's default. The result is
// assigned only at the end, so an error on the way leaves the old material in place.
void FieldValue<std::shared_ptr<drawing::Material>>::read(std::shared_ptr<drawing::Material>& out, const PrefabValue& v,
                                                           PrefabReader& reader) {
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_object()) throw PrefabError("a material is an object: {\"shader\": …, \"mainTexture\": …}");
    auto material = std::make_shared<drawing::Material>();
    if (auto shader = v.member("shader")) material->shader = shader->as_string();
    if (auto texture = v.member("mainTexture")) {
        std::shared_ptr<const ui::Sprite> sprite;
        FieldValue<std::shared_ptr<const ui::Sprite>>::read(sprite, *texture, reader);
        // The texture is read as a sprite, but only its image is kept.
        if (sprite) material->mainTexture = sprite->image;
    }
    out = std::move(material);
}

}  // namespace engine
