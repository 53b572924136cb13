#include "drawing/DrawingPredictor.h"

#include <stdexcept>

#include "drawing/LabelList.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "platform/inference/model_preload.h"

namespace drawing {

void DrawingPredictor::start() { start_routine(Initialize()); }

void DrawingPredictor::PreloadModel() {
    if (auto located = engine::Resources::instance().locate(ModelResource, {".onnx"}))
        platform::inference::preload_model(located->string());
}

engine::Routine DrawingPredictor::Initialize() {
    if (_inference) co_return;
    const std::string path = ModelPath();
    if (!platform::inference::model_preload_done(path)) {
        // The model is still being read off the frame thread: frames go on, and a drawing
        // finished meanwhile waits (the newest one) to be judged once it is in.
        _isBusy = true;
        do {
            co_await engine::next_frame();
        } while (!platform::inference::model_preload_done(path));
        _isBusy = false;
    }
    try {
        OpenInference();
    } catch (...) {
        // A drawing that waited gets a run of its own, which tries the model again and says why not.
        if (_nextInput) {
            TensorPtr next = std::move(_nextInput);
            _nextInput.reset();
            StartPrediction(std::move(next), _nextPredictionType);
        }
        throw;
    }
    // A first run on a blank input, so the player's first guess does not pay for the set-up.
    StartPrediction(std::make_shared<Tensor>(std::vector<int>{1, 32, 32, 1}), PredictionType::Background);
}

std::string DrawingPredictor::ModelPath() const {
    if (!modelFile.empty()) return modelFile;
    auto located = engine::Resources::instance().locate(ModelResource, {".onnx"});
    if (!located) throw engine::ResourceError(std::string("resource not found: ") + ModelResource);
    return located->string();
}

void DrawingPredictor::OpenInference() {
    const std::string path = ModelPath();
    if (!inferenceFactory) throw std::logic_error("DrawingPredictor has no inference factory");
    _inference = inferenceFactory(path);
    if (!_inference) throw std::logic_error("the inference factory opened nothing for " + path);
}

void DrawingPredictor::Predict(PredictionType predictionType) {
    if (!inputGeneratorForAI) {
        engine::Log::error("DrawingPredictor has no inputGeneratorForAI");
        return;
    }
    TensorPtr input;
    try {
        input = inputGeneratorForAI->GetInput(inputPreviewImage);
    } catch (const ConstraintException& error) {
        engine::Log::info(std::string("AI FIX: ") + error.what());
        if (guessText) guessText->set_text("");
        return;
    }
    if (!_isBusy) {
        StartPrediction(std::move(input), predictionType);
        return;
    }
    if (_nextInput) _nextInput->release();
    _nextInput = std::move(input);
    _nextPredictionType = predictionType;
}

void DrawingPredictor::StartPrediction(TensorPtr input, PredictionType predictionType) {
    // Set before the routine's first wait, so a request in the same frame queues behind it.
    _isBusy = true;
    start_routine(Prediction(std::move(input), predictionType));
}

engine::Routine DrawingPredictor::Prediction(TensorPtr input, PredictionType predictionType) {
    _isBusy = true;
    TensorPtr output;
    try {
        if (!_inference) OpenInference();
        _inference->execute(input);
    } catch (const std::exception& error) {
        engine::Log::exception(error, "DrawingPredictor.Prediction");
        _inference.reset();
    }
    if (_inference) {
        // The network runs off the main thread; the main thread looks once a frame, so the
        // result always arrives in a later frame.
        do {
            co_await engine::next_frame();
        } while (_inference && !_inference->is_finished());
        try {
            if (_inference) output = _inference->peek_output();
        } catch (const std::exception& error) {
            engine::Log::exception(error, "DrawingPredictor.Prediction");
        }
    }
    if (_previousInput) _previousInput->release();
    _previousInput = input;
    if (output && predictionType == PredictionType::OnFinished && OnPredictFinish) OnPredictFinish(output, input);
    _isBusy = false;
    if (_nextInput) {
        TensorPtr next = std::move(_nextInput);
        _nextInput.reset();
        StartPrediction(std::move(next), _nextPredictionType);
    }
}

std::vector<std::string> DrawingPredictor::LoadLabels(const char* resource) {
    auto text = engine::Resources::instance().load<engine::TextAsset>(resource);
    return SplitLabels(text->text());
}

const std::vector<std::string>& DrawingPredictor::PersianClasses() {
    if (persianClasses.empty()) persianClasses = LoadLabels(PersianLabelsResource);
    return persianClasses;
}

const std::vector<std::string>& DrawingPredictor::EnglishClasses() {
    if (englishClasses.empty()) englishClasses = LoadLabels(EnglishLabelsResource);
    return englishClasses;
}

void DrawingPredictor::on_destroy() {
    if (_previousInput) _previousInput->release();
    if (_inference) _inference->dispose();
    _inference.reset();
    OnPredictFinish = nullptr;
    _isBusy = false;
    _previousInput.reset();
    _nextInput.reset();
}

void DrawingPredictor::reflect(engine::Reflection<DrawingPredictor>& r) {
    r.field("guessText", &DrawingPredictor::guessText)
        .field("inputPreviewImage", &DrawingPredictor::inputPreviewImage)
        .field("inputGeneratorForAI", &DrawingPredictor::inputGeneratorForAI)
        .field("modelFile", &DrawingPredictor::modelFile);
}

}  // namespace drawing
