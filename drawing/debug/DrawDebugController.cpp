/*
 * Joins a drawing board to the recogniser and prints what the network makes of each finished line.
 * Canvas events flow to the input generator, a finished line asks the predictor for a guess, and
 * the answer comes back as two tensors that are turned into text and released. awake resets the
 * shared board state before start connects the events.
 */
#include "drawing/debug/DrawDebugController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/Area.h"
#include "drawing/Tool.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace drawing {

// Comes first on its node: a board left by an earlier load must not leak into this one.
void DrawDebugController::awake() {
    Area::shapesDrawingContents = {};
    Tool::selectedContentIndex = 0;
}

void DrawDebugController::start() {
    // Connected before the check below, so the button works even when the recogniser's references
    // are unset.
    if (clearButton) clearButton->on_click.connect([this] { Clear(); }, this);
    if (!drawingManager || !inputGeneratorForAI || !drawingPredictor) return;
    drawingManager->OnNewLine.connect([this] { inputGeneratorForAI->OnNewLine(); }, this);
    drawingManager->OnNewPoint.connect([this](Vector3 point, bool) { inputGeneratorForAI->OnNewPoint(point); }, this);
    drawingManager->OnClean.connect([this] { inputGeneratorForAI->OnClean(); }, this);
    drawingManager->OnLineFinished.connect([this] { drawingPredictor->Predict(PredictionType::OnFinished); }, this);
    drawingPredictor->OnPredictFinish = [this](DrawingPredictor::TensorPtr output, DrawingPredictor::TensorPtr input) {
        // The text is built before the release, since DescribeBestThree reads the scores from the
        // output tensor itself.
        if (guessesText) guessesText->set_text(DescribeBestThree(*output, drawingPredictor->EnglishClasses()));
        output->release();
        input->release();
    };
}

void DrawDebugController::Clear() {
    if (drawingManager) drawingManager->CleanBoard();
    if (guessesText) guessesText->set_text("");
}

void DrawDebugController::reflect(engine::Reflection<DrawDebugController>& r) {
    r.field("drawingManager", &DrawDebugController::drawingManager)
        .field("inputGeneratorForAI", &DrawDebugController::inputGeneratorForAI)
        .field("drawingPredictor", &DrawDebugController::drawingPredictor)
        .field("guessesText", &DrawDebugController::guessesText)
        .field("clearButton", &DrawDebugController::clearButton);
}

std::string DrawDebugController::DescribeBestThree(const platform::inference::Tensor& scores,
                                                   const std::vector<std::string>& labels) {
    auto values = scores.values();
    if (values.empty()) return {};
    // Scores become shares of one for reading; the ranking is the network's own.
    float top = *std::max_element(values.begin(), values.end());
    // Subtracting the top score keeps each exponential at 1 or below, so large scores cannot
    // overflow. Scores 2, 1 and 0 give 1, 0.37 and 0.14, a sum of 1.50, and shares of 67%, 24% and
    // 9%.
    double sum = 0;
    for (float v : values) sum += std::exp(static_cast<double>(v - top));
    std::vector<int> order = scores.arg_sort_ascending();
    std::string text;
    for (int rank = 0; rank < 3 && rank < static_cast<int>(order.size()); ++rank) {
        // The order is ascending, so the best class sits at the end and rank counts backwards from
        // there.
        int index = order[order.size() - 1 - rank];
        std::string name = index < static_cast<int>(labels.size()) ? labels[index] : std::to_string(index);
        char share[16];
        std::snprintf(share, sizeof(share), "%.0f%%", 100.0 * std::exp(static_cast<double>(values[index] - top)) / sum);
        if (!text.empty()) text += "\n";
        text += std::to_string(rank + 1) + ". " + name + " " + share;
    }
    return text;
}

}  // namespace drawing
