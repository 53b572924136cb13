// The drawing predictor and the debug scene's guesses, with the inference service replaced by one
// the test answers: the callers are the game's own, only the network is scripted.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "drawing/InputGeneratorForAI.h"
#include "drawing/debug/DrawDebugScene.h"
#include "engine/core/core.h"
#include "engine/testing/harness.h"
#include "engine/ui/text.h"
#include "platform/inference/inference_service.h"

namespace {

using platform::inference::InferenceError;
using platform::inference::InferenceService;
using platform::inference::Tensor;
using platform::inference::TensorPtr;

// What the scripted services were asked, and how they answer.
struct InferenceScript {
  std::vector<std::string> opened;  // model path of each service opened
  std::vector<TensorPtr> inputs;    // every run started, in order (the game releases them later)
  std::vector<int> inked;           // values above zero in each input, counted when it arrived
  int disposed = 0;
  int refuseRuns = 0;  // the next runs are refused when they are started
  std::function<Tensor(const Tensor& input)> answer;  // throws to fail the run
};

class ScriptedInference final : public InferenceService {
 public:
  explicit ScriptedInference(InferenceScript& script) : script_(script) {}

  void execute(TensorPtr input) override {
    if (disposed_) throw std::logic_error("scripted service was disposed");
    if (script_.refuseRuns > 0) {
      --script_.refuseRuns;
      throw std::logic_error("scripted service refuses the run");
    }
    script_.inputs.push_back(input);
    int inked = 0;
    for (float v : input->values()) inked += v > 0;
    script_.inked.push_back(inked);
    output_.reset();
    error_.clear();
    ran_ = true;
    try {
      output_ = std::make_shared<Tensor>(script_.answer(*input));
    } catch (const std::exception& error) {
      error_ = error.what();
    }
  }
  bool is_finished() const override { return ran_; }
  TensorPtr peek_output() override {
    if (!ran_) throw std::logic_error("scripted service has no finished run");
    if (!error_.empty()) throw InferenceError(error_);
    return output_;
  }
  void dispose() override {
    if (!disposed_) ++script_.disposed;
    disposed_ = true;
  }

 private:
  InferenceScript& script_;
  bool ran_ = false;
  bool disposed_ = false;
  TensorPtr output_;
  std::string error_;
};

// The debug scene with its predictor on scripted services.
class ScriptedDebugScene {
 public:
  void Open() {
    drawing::DrawingManager::isMobile = false;
    drawing::RegisterDrawDebugComponents();
    h.scenes().load("draw");  // no frame yet: the predictor has not started
    scene = h.scenes().active_scene();
    ASSERT_NE(scene, nullptr);
    guesses = scene->find("Canvas/Guesses")->get_component<engine::ui::Text>();
    predictor = engine::find_component_in_scene<drawing::DrawingPredictor>(*scene);
    generator = engine::find_component_in_scene<drawing::InputGeneratorForAI>(*scene);
    ASSERT_TRUE(guesses && predictor && generator);
    // Set before the predictor starts, as a platform build would.
    predictor->modelFile = "scripted.onnx";
    predictor->inferenceFactory = [this](const std::string& path) {
      script.opened.push_back(path);
      return std::make_unique<ScriptedInference>(script);
    };
    script.answer = [this](const Tensor&) { return chosenScores; };
    Frame();  // start: the warm-up run on a blank board
    Frame();
  }

  void Frame() { h.step_frames(); }
  // A finished stroke across the AI board, then frames until the predictor is idle again.
  void DrawAndPredict() {
    generator->OnNewLine();
    for (float x = -200; x <= 200; x += 12) generator->OnNewPoint({x, 0, 0});
    predictor->Predict(drawing::PredictionType::OnFinished);
    for (int i = 0; i < 10 && predictor->isBusy(); ++i) Frame();
    ASSERT_FALSE(predictor->isBusy());
  }
  // Scores where `best` (class, share of one) stand out and every other class is negligible.
  Tensor ScoresFavouring(const std::vector<std::pair<int, double>>& best) {
    std::vector<float> scores(predictor->EnglishClasses().size(), -60.0f);
    for (const auto& [index, share] : best) scores[index] = static_cast<float>(std::log(share));
    return Tensor({1, static_cast<int>(scores.size())}, scores);
  }

  engine::testing::Harness h;
  engine::Scene* scene = nullptr;
  engine::ui::Text* guesses = nullptr;
  drawing::DrawingPredictor* predictor = nullptr;
  drawing::InputGeneratorForAI* generator = nullptr;
  InferenceScript script;
  Tensor chosenScores{std::vector<int>{1, 1}};
};

TEST(ScriptedPredictor, GuessesAreTheServicesBestThreeScoresWithTheirLabels) {
  ScriptedDebugScene s;
  ASSERT_NO_FATAL_FAILURE(s.Open());
  auto& script = s.script;
  ASSERT_EQ(script.opened, std::vector<std::string>{"scripted.onnx"});
  ASSERT_EQ(script.inputs.size(), 1u);  // the warm-up, which reports nothing
  EXPECT_EQ(s.guesses->text(), "");

  const auto& labels = s.predictor->EnglishClasses();
  s.chosenScores = s.ScoresFavouring({{300, 0.2}, {7, 0.5}, {3, 0.3}});
  ASSERT_NO_FATAL_FAILURE(s.DrawAndPredict());
  EXPECT_EQ(s.guesses->text(), "1. " + labels[7] + " 50%\n2. " + labels[3] + " 30%\n3. " + labels[300] + " 20%");

  // The service saw the board's network input: the warm-up blank, then the stroke.
  ASSERT_EQ(script.inputs.size(), 2u);
  EXPECT_EQ(script.inputs[1]->shape(), (std::vector<int>{1, 32, 32, 1}));
  EXPECT_EQ(script.inked[0], 0);
  EXPECT_GT(script.inked[1], 0);

  // Leaving the scene disposes the service.
  EXPECT_EQ(script.disposed, 0);
  s.h.scenes().unload_async(*s.scene);
  s.Frame();
  EXPECT_EQ(script.disposed, 1);
}

TEST(ScriptedPredictor, AFailedRunShowsNothingAndTheNextDrawingIsStillJudged) {
  struct Case {
    const char* what;
    std::function<void(InferenceScript&)> spoil;  // makes the next prediction fail
    const char* logged;
    std::size_t servicesOpened;  // once the next drawing has been judged
  };
  const std::vector<Case> cases = {
      {"the run fails",
       [](InferenceScript& script) {
         script.answer = [](const Tensor&) -> Tensor { throw std::runtime_error("bad net"); };
       },
       "bad net", 1},
      // A service that refuses a run is dropped; the next prediction opens a fresh one.
      {"the run is refused", [](InferenceScript& script) { script.refuseRuns = 1; }, "refuses the run", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDebugScene s;
    ASSERT_NO_FATAL_FAILURE(s.Open());
    const auto& labels = s.predictor->EnglishClasses();
    c.spoil(s.script);
    {
      engine::LogCapture log;
      ASSERT_NO_FATAL_FAILURE(s.DrawAndPredict());
      EXPECT_TRUE(log.contains(c.logged));
    }
    EXPECT_EQ(s.guesses->text(), "");

    s.script.answer = [&s](const Tensor&) { return s.chosenScores; };
    s.chosenScores = s.ScoresFavouring({{1, 0.6}, {2, 0.3}, {0, 0.1}});
    ASSERT_NO_FATAL_FAILURE(s.DrawAndPredict());
    EXPECT_EQ(s.guesses->text(), "1. " + labels[1] + " 60%\n2. " + labels[2] + " 30%\n3. " + labels[0] + " 10%");
    EXPECT_EQ(s.script.opened.size(), c.servicesOpened);
  }
}

}  // namespace
