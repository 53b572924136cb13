#include "drawing/ToolContent.h"

#include "drawing/Selection.h"

namespace drawing {

void ToolContent::awake() {
    // A prefab gives one colour; code may set a whole gradient instead.
    if (gradientColor.colorKeys.front().color == engine::Color::white() && !(colorField == engine::Color::white())) {
        gradientColor = Gradient::Solid(colorField);
    }
}

void ToolContent::SetSelected(bool selected) {
    _selected = selected;
    ShowSelected(node(), selected);
}

void ToolContent::reflect(engine::Reflection<ToolContent>& r) {
    r.field("color", &ToolContent::colorField).field("sprite", &ToolContent::sprite).field("applyColor", &ToolContent::applyColor);
}

}  // namespace drawing
