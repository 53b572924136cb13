#pragma once
// Wires the canvas to the AI board and the predictor, as the round controller does in a match,
// and writes the three best guesses after every prediction.

#include <string>
#include <vector>

#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/InputGeneratorForAI.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine::ui {
class Button;
class Text;
}

namespace drawing {

class DrawDebugController : public engine::Component {
public:
    DrawingManager* drawingManager = nullptr;
    InputGeneratorForAI* inputGeneratorForAI = nullptr;
    DrawingPredictor* drawingPredictor = nullptr;
    engine::ui::Text* guessesText = nullptr;
    engine::ui::Button* clearButton = nullptr;

    void awake() override;
    void start() override;
    void Clear();
    static void reflect(engine::Reflection<DrawDebugController>& r);

    // "1. cat 71%" lines for the best three classes of `scores`.
    static std::string DescribeBestThree(const platform::inference::Tensor& scores, const std::vector<std::string>& labels);
};

}  // namespace drawing
