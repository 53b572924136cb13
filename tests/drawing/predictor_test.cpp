/*
 * Runs the drawing predictor against the shipped model, with inference on a worker thread and
 * results delivered as frames are stepped. Stroke feeds points to the generator, and Predict turns
 * the board into an input tensor that either runs at once or waits in waitingInput while the
 * predictor is busy. FramesUntilIdle steps frames until both are clear, and finished runs then
 * show up in reports. Tests that count results first let the warm-up finish, so that their own
 * first request starts immediately.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "drawing/DrawingPredictor.h"
#include "drawing/Registration.h"
#include "engine/core/core.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/inference/model_preload.h"
#include "tests/drawing/canvas_fixture.h"

namespace drawing_test {
namespace {

using drawing::DrawingPredictor;
using drawing::PredictionType;
using Tensor = platform::inference::Tensor;

class PredictorFixture : public engine::testing::HarnessTest {
protected:
    drawing::InputGeneratorForAI* generator = nullptr;
    DrawingPredictor* predictor = nullptr;
    engine::ui::Text* guess = nullptr;
    // One entry per reported run, output first and input second. The shared pointers keep the
    // tensor objects reachable, so a test can still ask is_released after the predictor has let go
    // of them.
    std::vector<std::pair<std::shared_ptr<Tensor>, std::shared_ptr<Tensor>>> reports;

    void SetUp() override {
        drawing::RegisterComponents();
        engine::Scene& scene = h_.scene();
        engine::Node& board = scene.create_node("BoardForAI");
        engine::Node& root = scene.create_node("Predictor");
        // Kept inactive until the references and the callback are in place, so the components do
        // not start half wired.
        root.set_active(false);
        generator = &root.add_component<drawing::InputGeneratorForAI>();
        generator->boardForAI = &board;
        generator->lineTemplate = StrokeTemplate(10);
        predictor = &root.add_component<DrawingPredictor>();
        predictor->inputGeneratorForAI = generator;
        engine::Node& text = scene.create_node("Guess");
        text.add_component<engine::ui::RectTransform>();
        guess = &text.add_component<engine::ui::Text>();
        predictor->guessText = guess;
        predictor->OnPredictFinish = [this](auto output, auto input) { reports.emplace_back(output, input); };
        root.set_active(true);
    }

    // The network runs on the worker thread: frames go on until it has answered.
    void FramesUntilIdle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // A waiting input counts as unfinished work too, since it still has a run ahead of it. The
        // deadline turns a stuck worker into a failed assertion instead of an endless loop.
        while ((predictor->isBusy() || predictor->waitingInput()) && std::chrono::steady_clock::now() < deadline) {
            h_.step_frames();
            // Gives the worker thread time to get on between frames.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(predictor->isBusy());
    }
    // A stroke on the AI board, as the round controller forwards the canvas's kept points.
    void Stroke(float fromX, float toX, float y) {
        generator->OnNewLine();
        // Points lie 12 apart and toX is included only if a step lands on it: -200 to 200 gives 34
        // points ending at 196, and equal ends give a single point.
        for (float x = fromX; x <= toX; x += 12) generator->OnNewPoint({x, y, 0});
    }
};

TEST_F(PredictorFixture, WarmUpRunsInTheBackgroundAndReportsNothing) {
    h_.step_frames();  // start: the model loads and the warm-up runs
    // No preload is under way here, so one frame is enough to have the model in, even if the
    // warm-up is still running.
    EXPECT_TRUE(predictor->isInitialised());
    FramesUntilIdle();
    EXPECT_TRUE(reports.empty());
    Stroke(-200, 200, 0);
    // A background prediction occupies the predictor like any other, but its result does not reach
    // the callback.
    predictor->Predict(PredictionType::Background);
    EXPECT_TRUE(predictor->isBusy());
    FramesUntilIdle();
    EXPECT_TRUE(reports.empty());
}

TEST_F(PredictorFixture, ADrawingFinishedWhileTheModelIsReadIsJudgedOnceItIsIn) {
    const std::string path =
        engine::Resources::instance().locate(DrawingPredictor::ModelResource, {".onnx"})->string();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Registered before the first frame, so the predictor finds this read in progress when it
    // starts and has to wait for it.
    platform::inference::preload_model(path, [released](const std::string& file) {
        released.wait();  // the read takes as long as the test wants
        return platform::inference::Model::load(file);
    });
    h_.step_frames(3);  // the predictor has started; the model is not in
    EXPECT_FALSE(predictor->isInitialised());
    EXPECT_TRUE(predictor->isBusy());
    Stroke(-200, 200, 0);
    // Without a model the request cannot run, so its input is held back instead of being refused.
    predictor->Predict(PredictionType::OnFinished);
    const std::shared_ptr<Tensor> waiting = predictor->waitingInput();
    ASSERT_TRUE(waiting);
    h_.step_frames(3);
    EXPECT_TRUE(reports.empty());

    // Must come before FramesUntilIdle, which would otherwise step frames until its deadline with
    // the read still blocked.
    release.set_value();
    FramesUntilIdle();
    EXPECT_TRUE(predictor->isInitialised());
    ASSERT_EQ(reports.size(), 1u);  // the drawing, not the warm-up
    // The same tensor object, so the drawing was judged as it stood at the request, not captured
    // again once the model arrived.
    EXPECT_EQ(reports[0].second, waiting);
    EXPECT_EQ(static_cast<size_t>(reports[0].first->shape().back()), predictor->EnglishClasses().size());
    EXPECT_FALSE(platform::inference::take_preloaded_model(path));  // the predictor took it
}

TEST_F(PredictorFixture, RequestsDuringARunKeepOnlyTheNewest) {
    h_.step_frames();
    FramesUntilIdle();
    Stroke(-200, 200, 0);
    predictor->Predict(PredictionType::OnFinished);  // runs at once
    ASSERT_TRUE(predictor->isBusy());
    Stroke(-200, 200, 150);
    predictor->Predict(PredictionType::OnFinished);  // waits
    std::shared_ptr<Tensor> first = predictor->waitingInput();
    ASSERT_TRUE(first);
    Stroke(0, 0, -300);
    generator->OnNewPoint({0, -150, 0});
    predictor->Predict(PredictionType::OnFinished);  // replaces the waiting one
    std::shared_ptr<Tensor> second = predictor->waitingInput();
    EXPECT_NE(first, second);
    // The replaced input will not run or be reported, so it is released on the spot.
    EXPECT_TRUE(first->is_released());
    FramesUntilIdle();
    // Three requests, two reports: the one that ran at once and the newest of those that waited.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].second, second);
    // The input of the latest result stays usable until a later prediction completes.
    EXPECT_FALSE(second->is_released());
    // The output has one score per label line.
    EXPECT_EQ(static_cast<size_t>(reports[1].first->shape().back()), predictor->EnglishClasses().size());
    // The previous input is released when the next prediction completes; twice is harmless.
    reports[1].second->release();
    Stroke(-100, 100, 0);
    predictor->Predict(PredictionType::OnFinished);
    FramesUntilIdle();
    EXPECT_TRUE(second->is_released());
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(PredictorFixture, EmptyBoardIsRefusedWithAFixLine) {
    h_.step_frames();
    FramesUntilIdle();
    // Some text to begin with, so that the refusal can be seen to clear it.
    guess->set_text("Cat?");
    engine::LogCapture log;
    predictor->Predict(PredictionType::OnFinished);
    EXPECT_TRUE(log.contains("AI FIX: texture is too small"));
    EXPECT_EQ(guess->text(), "");
    EXPECT_FALSE(predictor->isBusy());
    EXPECT_FALSE(predictor->waitingInput());
    // A cleaned board is empty again.
    Stroke(-200, 200, 0);
    generator->OnClean();
    predictor->Predict(PredictionType::OnFinished);
    // The capture has been open since the first refusal, so the count covers both.
    EXPECT_EQ(log.count(engine::LogLevel::Info, "AI FIX: texture is too small"), 2);
}

// A round or a tutorial that takes the predictor's results.
class ResultTaker : public engine::Component {
public:
    std::vector<std::shared_ptr<Tensor>> inputs;
    // Only the input is kept, because its release state is what the test follows.
    void OnPredictFinish(std::shared_ptr<Tensor>, std::shared_ptr<Tensor> input) { inputs.push_back(std::move(input)); }
};

TEST_F(PredictorFixture, AListenerHearsResultsWhileItLivesAndTheyAreReleasedAfterwards) {
    h_.step_frames();
    FramesUntilIdle();
    engine::Node& holder = h_.scene().create_node("Round");
    ResultTaker& taker = holder.add_component<ResultTaker>();
    // Replaces the callback set in SetUp, which is why reports stays empty from here on.
    predictor->SetPredictFinishListener(taker);
    Stroke(-200, 200, 0);
    predictor->Predict(PredictionType::OnFinished);
    FramesUntilIdle();
    ASSERT_EQ(taker.inputs.size(), 1u);
    EXPECT_FALSE(taker.inputs[0]->is_released());
    EXPECT_TRUE(reports.empty());  // the listener took the fixture's place

    // Two runs outlive the listener: the one under way and the one waiting behind it.
    Stroke(-200, 200, 150);
    predictor->Predict(PredictionType::OnFinished);
    Stroke(0, 0, -300);
    generator->OnNewPoint({0, -150, 0});
    predictor->Predict(PredictionType::OnFinished);
    // Taken now because taker must not be read once its node is destroyed.
    const std::shared_ptr<Tensor> waiting = predictor->waitingInput();
    ASSERT_TRUE(waiting);
    holder.destroy();
    FramesUntilIdle();
    // With no listener left to take the result over, the predictor has to release the input
    // itself.
    EXPECT_TRUE(waiting->is_released());
    EXPECT_TRUE(reports.empty());
}

TEST_F(PredictorFixture, LabelListsFollowTheResourceLines) {
    const auto& english = predictor->EnglishClasses();
    const auto& persian = predictor->PersianClasses();
    ASSERT_FALSE(english.empty());
    // A class index from the network is looked up in either list, so they must be equally long.
    EXPECT_EQ(english.size(), persian.size());
    EXPECT_EQ(english.front(), "The Eiffel Tower");  // line 1 of the shipped list
    EXPECT_EQ(english.back(), "zigzag");
    // An empty entry, such as a trailing line break could leave behind, would add a class the
    // network has no score for.
    for (const auto& label : english) EXPECT_FALSE(label.empty());
    EXPECT_EQ(&predictor->EnglishClasses(), &english);  // cached
}

}  // namespace
}  // namespace drawing_test
