/*
 * Loads a tool's settings from its prefab, makes sure it has a material and shows whether it is
 * selected.
 */
#include "drawing/Tool.h"

#include "drawing/Selection.h"

namespace drawing {

// One static value for all tools, so it is not among the reflected fields, and a change made
// through one tool is seen by the others.
int Tool::selectedContentIndex = 0;

void Tool::awake() {
    // A tool whose prefab gives no material gets a default one of its own, not shared with other
    // tools.
    if (!drawMaterial) drawMaterial = std::make_shared<Material>();
}

void Tool::SetSelected(bool selected) { ShowSelected(node(), selected); }

void Tool::reflect(engine::Reflection<Tool>& r) {
    r.field("feature", &Tool::feature)
        .field("useAsCursor", &Tool::useAsCursor)
        .field("useAsToolContent", &Tool::useAsToolContent)
        .field("createPaintLines", &Tool::createPaintLines)
        .field("roundedEdges", &Tool::roundedEdges)
        .field("enableContentsShadow", &Tool::enableContentsShadow)
        .field("repeatedTexture", &Tool::repeatedTexture)
        .field("drawMaterial", &Tool::drawMaterial)
        .field("lineThicknessFactor", &Tool::lineThicknessFactor)
        .field("lineTextureMode", &Tool::lineTextureMode)
        .field("showContents", &Tool::showContents)
        .field("sliderContentsCellSize", &Tool::sliderContentsCellSize)
        .field("sliderContentsSpacing", &Tool::sliderContentsSpacing)
        .field("contentRotation", &Tool::contentRotation)
        .field("cursorRotation", &Tool::cursorRotation)
        .field("contents", &Tool::contents)
        .field("audioClip", &Tool::audioClip);
}

}  // namespace drawing
