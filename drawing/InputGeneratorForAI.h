#pragma once
// The hidden AI board: every stroke of the player is redrawn on it thick and opaque black, and
// GetInput turns a picture of it into the network's 1 x 32 x 32 x 1 input tensor.
//
// Set-up (ours to choose): boardForAI is a node outside every canvas (so nothing shows it) on the
// layer AIBoardLayer; its strokes use the player's canvas units unchanged, and the AI board's
// "camera" is AIBoard, which draws them into inputForAI, a white 256 x 256 picture covering
// 1024 x 1024 canvas units around the board centre (see BoardGeometry.h).

#include <memory>

#include "drawing/Line.h"
#include "drawing/RecognitionInput.h"
#include "drawing/Texture2D.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/render/image.h"
#include "platform/inference/tensor.h"

namespace engine::ui {
class RawImage;
}

namespace drawing {

class InputGeneratorForAI : public engine::Component {
public:
    static constexpr float ResizeFactor = RecognitionInput::ResizeFactor;
    static constexpr float MinColorCorrectionBound = RecognitionInput::MinColorCorrectionBound;
    static constexpr float MaxColorCorrectionBound = RecognitionInput::MaxColorCorrectionBound;
    static constexpr int MinimumDrawingSize = RecognitionInput::MinimumDrawingSize;
    static constexpr int TargetInputSize = RecognitionInput::TargetInputSize;
    static constexpr int AIBoardLayer = 8;
    static constexpr float AIStrokeWidth = 15;

    engine::Node* boardForAI = nullptr;
    std::shared_ptr<const engine::Prefab> lineTemplate;
    std::shared_ptr<engine::render::Image> inputForAI;

    void awake() override;

    void OnNewLine();
    void OnNewPoint(Vector3 point);
    void OnClean();

    // Builds the network input from the AI board and shows it in `inputPreviewImage` (may be
    // none). Throws ConstraintException("texture is too small") for too small a drawing.
    std::shared_ptr<platform::inference::Tensor> GetInput(engine::ui::RawImage* inputPreviewImage);

    Line* currentLine() const { return _currentLine.get(); }

    static void reflect(engine::Reflection<InputGeneratorForAI>& r);

private:
    // The AI board's camera: the strokes under boardForAI drawn into inputForAI.
    void RenderBoard();
    Texture2D ConvertRenderTextureToTexture2D(const engine::render::Image& rt) const;

    engine::Weak<Line> _currentLine;
};

}  // namespace drawing
