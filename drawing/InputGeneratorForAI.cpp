/*
 * Mirrors the player's strokes onto a separate board and turns that board into network input on
 * request. OnNewLine opens a stroke, OnNewPoint extends it, and OnClean empties the board.
 * GetInput redraws the whole board from the stroke renderers, passes the picture through
 * RecognitionInput and optionally publishes a preview. The current line is held weakly, so points
 * that arrive with no open stroke are ignored.
 */
#include "drawing/InputGeneratorForAI.h"

#include "drawing/AIBoard.h"
#include "engine/core/node.h"
#include "engine/ui/graphic.h"

namespace drawing {

void InputGeneratorForAI::awake() {
    if (!inputForAI) inputForAI = std::make_shared<engine::render::Image>(AIBoard::NewPicture());
}

void InputGeneratorForAI::OnNewLine() {
    if (Line* previous = _currentLine.get()) {
        // A stroke that never received a point is removed with its node, so no empty strokes
        // collect on the board.
        if (previous->GetPointsCount() == 0) {
            previous->node().destroy();
        } else {
            previous->destroy();  // the stroke stays drawn; it only stops taking points
        }
    }
    _currentLine.reset();
    // The previous stroke is already closed here, so without a board or template later points go
    // nowhere instead of extending the old line.
    if (!boardForAI || !lineTemplate) return;
    engine::Node& stroke = lineTemplate->instantiate(boardForAI);
    stroke.transform().set_local_position({0, 0});
    stroke.transform().set_local_rotation(0);
    stroke.transform().set_local_scale({1, 1});
    stroke.set_layer(AIBoardLayer);
    Line* line = stroke.get_component<Line>();
    if (!line) return;
    line->SetWidth(AIStrokeWidth, AIStrokeWidth);
    Gradient black;
    black.colorKeys = {{engine::Color::black(), 0}, {engine::Color::black(), 1}};
    black.alphaKeys = {{1, 0}, {1, 1}};
    line->SetColor(black);
    _currentLine = line;
}

void InputGeneratorForAI::OnNewPoint(Vector3 point) {
    if (Line* line = _currentLine.get()) line->AddPoint(point, nullptr);
}

void InputGeneratorForAI::OnClean() {
    if (boardForAI) {
        for (engine::Node* child : boardForAI->children()) {
            child->set_active(false);
            // Once detached, the stroke is out of reach of RenderBoard's search below the board.
            child->set_parent(nullptr, false);
            child->destroy();
        }
    }
    _currentLine.reset();
}

void InputGeneratorForAI::RenderBoard() {
    if (!inputForAI) inputForAI = std::make_shared<engine::render::Image>(AIBoard::NewPicture());
    // Each render starts from plain white, so strokes removed since the last one leave no trace.
    inputForAI->fill(engine::Color::white());
    if (!boardForAI) return;
    for (UILineRenderer* renderer : boardForAI->get_components_in_children<UILineRenderer>()) {
        if (renderer->node().is_destroying()) continue;
        // One sample at time 0 colours the whole stroke, which is enough because OnNewLine makes
        // these strokes a single solid colour.
        engine::Color c = renderer->colorGradient.Evaluate(0);
        AIBoard::DrawStroke(*inputForAI, renderer->Positions(), renderer->startWidth, c);
    }
}

Texture2D InputGeneratorForAI::ConvertRenderTextureToTexture2D(const engine::render::Image& rt) const {
    return AIBoard::ConvertRenderTextureToTexture2D(rt);
}

std::shared_ptr<platform::inference::Tensor> InputGeneratorForAI::GetInput(engine::ui::RawImage* inputPreviewImage) {
    RenderBoard();
    // Throws for too small a drawing before the preview is touched, so the previous preview stays
    // up.
    RecognitionInput::Result result = RecognitionInput::FromBoardPicture(ConvertRenderTextureToTexture2D(*inputForAI));
    if (inputPreviewImage) {
        const Texture2D& square = result.square;
        auto preview = std::make_shared<engine::render::Image>(square.width(), square.height());
        for (int y = 0; y < square.height(); ++y)
            for (int x = 0; x < square.width(); ++x) {
                // For a square 40 high, preview row 0 reads texture row 39.
                const engine::Color& c = square.At(x, square.height() - 1 - y);  // picture rows run downwards
                preview->at(x, y) = c.premultiplied();
            }
        inputPreviewImage->texture = preview;
    }
    return std::make_shared<platform::inference::Tensor>(std::move(result.tensor));
}

void InputGeneratorForAI::reflect(engine::Reflection<InputGeneratorForAI>& r) {
    r.field("boardForAI", &InputGeneratorForAI::boardForAI).field("lineTemplate", &InputGeneratorForAI::lineTemplate);
}

}  // namespace drawing
