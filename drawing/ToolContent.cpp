/*
 * Keeps a content's selected state and its visible mark in step.
 */
#include "drawing/ToolContent.h"

#include "drawing/Selection.h"

namespace drawing {

void ToolContent::SetSelected(bool selected) {
    // Stored as well as shown, so selected() needn't look at the child nodes.
    _selected = selected;
    ShowSelected(node(), selected);
}

void ToolContent::reflect(engine::Reflection<ToolContent>& r) {
    r.field("gradientColor", &ToolContent::gradientColor).field("sprite", &ToolContent::sprite).field("applyColor", &ToolContent::applyColor);
}

}  // namespace drawing
