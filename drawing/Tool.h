#pragma once
// A drawing tool (a pen, the fill bucket, a stamp set or the hand) and its contents.

#include <string>
#include <vector>

#include "drawing/UILineRenderer.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace drawing {

enum class ToolFeature : int32_t { Line = 0, Fill = 1, Stamp = 2, Hand = 3 };

class Tool : public engine::Component {
public:
    ToolFeature feature = ToolFeature::Line;
    bool useAsCursor = false;
    bool useAsToolContent = false;
    bool createPaintLines = false;
    bool roundedEdges = false;
    bool enableContentsShadow = false;
    bool repeatedTexture = false;
    std::shared_ptr<Material> drawMaterial;
    float lineThicknessFactor = 1;
    LineTextureMode lineTextureMode = LineTextureMode::Stretch;
    bool showContents = true;
    engine::Vec2 sliderContentsCellSize{100, 100};
    engine::Vec2 sliderContentsSpacing{10, 10};
    // Shared by every tool: the index of the selected content.
    static int selectedContentIndex;
    float contentRotation = 0;
    float cursorRotation = 0;
    std::vector<engine::Node*> contents;
    // Played when a stamp lands or a part is filled.
    std::shared_ptr<const engine::audio::AudioClip> audioClip;

    void SetSelected(bool selected);
    void awake() override;

    static void reflect(engine::Reflection<Tool>& r);
};

}  // namespace drawing
