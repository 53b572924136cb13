#pragma once
// A polyline drawn on a canvas: positions in the node's own canvas units (y up), widths running
// from the first point to the last, a colour gradient along the line, and a sorting order among
// the strokes of a board. Drawn through the engine's rasterizer with round joins.

#include <memory>
#include <string>
#include <vector>

#include "drawing/Gradient.h"
#include "drawing/Vector3.h"
#include "engine/ui/graphic.h"

namespace drawing {

enum class LineTextureMode { Stretch = 0, Tile = 1, DistributePerSegment = 2, RepeatPerSegment = 3 };

// What a stroke is drawn with: a shader name and, for textured pens, the picture repeated along it.
struct Material {
    std::string shader = "Sprites/Default";
    std::shared_ptr<const engine::render::Image> mainTexture;
};

}  // namespace drawing

namespace engine {
// A material in a prefab: {"shader": "Sprites/Default", "mainTexture": "UI/Pens/grain_pencil"}
// (the texture is a picture resource). Copies share the material.
template <>
struct FieldValue<std::shared_ptr<drawing::Material>> {
    static void read(std::shared_ptr<drawing::Material>& out, const PrefabValue& v, PrefabReader& reader);
    static void copy(const std::shared_ptr<drawing::Material>& from, std::shared_ptr<drawing::Material>& to,
                     const CloneMap&) {
        to = from;
    }
};
}  // namespace engine

namespace drawing {

class UILineRenderer : public engine::ui::Graphic {
public:
    UILineRenderer() { raycast_target = false; }

    std::shared_ptr<Material> material;
    float startWidth = 1, endWidth = 1;
    // Scales both widths (a board that shows strokes smaller than they were drawn keeps them visible).
    float widthMultiplier = 1;
    Gradient colorGradient;
    int sortingOrder = 0;
    LineTextureMode textureMode = LineTextureMode::Stretch;
    int numCapVertices = 0;

    int positionCount() const { return static_cast<int>(_positions.size()); }
    void SetPositionCount(int count);
    void SetPosition(int index, const Vector3& position);
    void SetPositions(const std::vector<Vector3>& positions) { _positions = positions; }
    const std::vector<Vector3>& Positions() const { return _positions; }

    void draw(engine::ui::DrawContext& ctx, const engine::ui::RectTransform& rt) override;
    static void reflect(engine::Reflection<UILineRenderer>& r);

private:
    std::vector<Vector3> _positions;
};

}  // namespace drawing
