#pragma once
// Runs the recognition network over the player's drawing: one prediction at a time on the
// inference service, at most one further request waiting (the newest), the raw scores handed to
// the subscriber on the main thread. Also supplies the label lists (line k = class k).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/InputGeneratorForAI.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "platform/inference/tensor.h"
#include "platform/inference/inference_service.h"

namespace engine::ui {
class Text;
class RawImage;
}  // namespace engine::ui

namespace drawing {

enum class PredictionType : int32_t { Background = 0, OnFinished = 1 };

class DrawingPredictor : public engine::Component {
public:
    using Tensor = platform::inference::Tensor;
    using TensorPtr = std::shared_ptr<Tensor>;

    static constexpr const char* ModelResource = "Common/AIModel/model";
    static constexpr const char* PersianLabelsResource = "Common/AIModel/PersianLabels";
    static constexpr const char* EnglishLabelsResource = "Common/AIModel/EnglishLabels";

    engine::ui::Text* guessText = nullptr;
    engine::ui::RawImage* inputPreviewImage = nullptr;
    InputGeneratorForAI* inputGeneratorForAI = nullptr;
    // The subscriber (assigned, not added to). Owns both tensors for the call and may release them.
    std::function<void(TensorPtr output, TensorPtr input)> OnPredictFinish;
    // An ONNX file to load instead of the model resource (tools point it at a model under test).
    std::string modelFile;
    // Opens the network for the model file; set before the component starts to run another
    // service (tests do). Called again after a service has failed.
    platform::inference::InferenceServiceFactory inferenceFactory = platform::inference::open_model_worker;

    // Has the model resource read off the frame thread, so the predictor that starts next finds
    // it ready (start-up calls this while its first screens show).
    static void PreloadModel();

    void start() override;
    void on_destroy() override;

    void Predict(PredictionType predictionType);

    // Hands every finished prediction to `listener.OnPredictFinish` while the listener lives;
    // once it is destroyed, results are released unread.
    template <class Listener>
    void SetPredictFinishListener(Listener& listener) {
        engine::Weak<Listener> alive(&listener);
        OnPredictFinish = [alive](TensorPtr output, TensorPtr input) {
            if (Listener* to = alive.get()) {
                to->OnPredictFinish(std::move(output), std::move(input));
                return;
            }
            if (output) output->release();
            if (input) input->release();
        };
    }

    const std::vector<std::string>& PersianClasses();
    const std::vector<std::string>& EnglishClasses();

    bool isBusy() const { return _isBusy; }
    const TensorPtr& waitingInput() const { return _nextInput; }
    bool isInitialised() const { return _inference != nullptr; }

    static void reflect(engine::Reflection<DrawingPredictor>& r);

private:
    engine::Routine Initialize();
    engine::Routine Prediction(TensorPtr input, PredictionType predictionType);
    std::string ModelPath() const;
    void OpenInference();
    void StartPrediction(TensorPtr input, PredictionType predictionType);
    static std::vector<std::string> LoadLabels(const char* resource);

    std::unique_ptr<platform::inference::InferenceService> _inference;
    std::vector<std::string> persianClasses, englishClasses;
    bool _isBusy = false;
    TensorPtr _previousInput;
    TensorPtr _nextInput;
    PredictionType _nextPredictionType = PredictionType::Background;
};

}  // namespace drawing
