/*
 * Scores a model by sending dataset drawings through the game's own input generator and predictor
 * and counting how often the right class is ranked first or among the first three. RunEval chooses
 * the split, maps class names to label indexes and passes the drawings one by one to
 * GamePredictor. That replays the strokes, asks for a prediction and steps the engine until the
 * predictor is idle. The finish callback leaves its ranking in members that Rank then reads, so
 * one GamePredictor handles one drawing at a time. Scores go to the given stream and notes to
 * stderr.
 */
#include "tools/doodle/Eval.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "drawing/DrawingPredictor.h"
#include "drawing/InputGeneratorForAI.h"
#include "drawing/LabelList.h"
#include "drawing/Registration.h"
#include "engine/core/core.h"
#include "tools/doodle/Replay.h"

namespace doodle {

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormatError("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty whole gives 0.0000 instead of a division by zero; 3 of 4 gives 0.7500.
std::string Ratio(uint32_t part, uint32_t whole) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.4f", whole ? static_cast<double>(part) / whole : 0.0);
    return buffer;
}

// The game's AI board and predictor in a scene of their own, stepped frame by frame.
class GamePredictor {
public:
    explicit GamePredictor(const std::string& modelPath) {
        drawing::RegisterComponents();
        engine::Scene& scene = _engine.scene_manager().create_scene("eval");
        engine::Node& board = scene.create_node("BoardForAI");
        engine::Node& root = scene.create_node("Predictor");
        // The node stays inactive until the generator, model path and callback are all set, and is
        // switched on just before the first frame.
        root.set_active(false);
        _generator = &root.add_component<drawing::InputGeneratorForAI>();
        _generator->boardForAI = &board;
        // The line spacing comes from the same default ReplaySettings that Rank replays with, so
        // template and replay agree.
        _generator->lineTemplate = engine::Prefab::parse(
            R"({"name": "AILine", "components": [{"type": "UILineRenderer"},
                {"type": "Line", "fields": {"offsetBetweenPoints": )" +
                std::to_string(ReplaySettings().lineSpacing) + R"(, "useBezier": true}}]})",
            "AI stroke");
        _predictor = &root.add_component<drawing::DrawingPredictor>();
        _predictor->inputGeneratorForAI = _generator;
        _predictor->modelFile = modelPath;
        // The order is taken before both tensors are released. The callback captures this, so the
        // object must stay where it was built.
        _predictor->OnPredictFinish = [this](auto output, auto input) {
            _order = output->arg_sort_ascending();
            output->release();
            input->release();
            _answered = true;
        };
        root.set_active(true);
        Frame();  // loads the model and runs the warm-up
        WaitIdle();
    }

    // The classes ranked best first, or nothing when the game refuses the drawing.
    std::vector<int> Rank(const DatasetDrawing& drawing) {
        _generator->OnClean();
        Frame();  // the cleaned strokes go
        ReplayAsCanvas(DatasetToCanvas(drawing), ReplaySettings(), [this] { _generator->OnNewLine(); },
                       [this](const drawing::Vector3& p) { _generator->OnNewPoint(p); });
        // Cleared just before the request: otherwise a refused drawing, which brings no callback,
        // would be given the previous drawing's ranking.
        _answered = false;
        _predictor->Predict(drawing::PredictionType::OnFinished);
        WaitIdle();
        if (!_answered) return {};
        // The stored order is ascending, so it is read backwards. Scores of 0.1, 0.7 and 0.2 sort
        // to 0, 2, 1 and are returned as 1, 2, 0.
        return std::vector<int>(_order.rbegin(), _order.rend());
    }

private:
    void Frame() {
        // A fixed step per frame keeps the engine's time independent of how long the prediction
        // really takes.
        _clock.advance(16'667);
        _engine.step();
    }
    void WaitIdle() {
        while (_predictor->isBusy()) {
            Frame();
            // Still busy after a frame, so other threads get a turn before the next one.
            if (_predictor->isBusy()) std::this_thread::yield();
        }
    }

    engine::FakeClock _clock{0};
    engine::FakeClock _wall{0};
    // The engine is given pointers to both clocks, so they are declared before it and destroyed
    // after it.
    engine::Engine _engine{{&_clock, &_wall}};
    drawing::InputGeneratorForAI* _generator = nullptr;
    drawing::DrawingPredictor* _predictor = nullptr;
    std::vector<int> _order;
    bool _answered = false;
};

// Compares the folders themselves, so two spellings of one path match. With the error code a
// missing folder gives false instead of an exception, and an empty path never matches.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error);
}

const char* SplitName(Split split) {
    switch (split) {
        case Split::Train: return "train";
        case Split::Holdout: return "holdout";
        case Split::All: return "all";
    }
    return "?";
}

}  // namespace

Split EvalSplit(const EvalSettings& settings) {
    if (settings.split) return *settings.split;
    // An unknown training folder is empty, never matches and so leads to scoring everything.
    return SameFolder(settings.dataDir, settings.trainingDir) ? Split::Holdout : Split::All;
}

EvalSummary RunEval(const EvalSettings& settings, std::ostream& out) {
    const Split split = EvalSplit(settings);
    if (!settings.split) {
        std::cerr << "eval: scoring " << (split == Split::Holdout ? "the hold-out of the training folder" : "every drawing")
                  << " (--split " << SplitName(split) << ")"
                  << (settings.trainingDir.empty() ? "; the training folder is not known" : "") << "\n";
    }
    std::vector<std::string> labels = drawing::SplitLabels(ReadText(settings.labelsPath));
    std::map<std::string, int> labelIndex;
    // If a label occurs twice, emplace keeps its first index.
    for (size_t i = 0; i < labels.size(); ++i) labelIndex.emplace(labels[i], static_cast<int>(i));
    engine::Log::set_console_level(engine::LogLevel::Warning);  // one "AI FIX" line per refused drawing is noise here
    GamePredictor predictor(settings.modelPath);

    EvalSummary summary;
    uint32_t refused = 0;
    for (const std::string& name : ListClasses(settings.dataDir)) {
        auto label = labelIndex.find(name);
        if (label == labelIndex.end()) {
            std::cerr << "eval: class '" << name << "' is not in the labels; left out\n";
            continue;
        }
        uint32_t drawings = 0, top1 = 0, top3 = 0;
        std::string path = (std::filesystem::path(settings.dataDir) / (name + ".ndjson")).string();
        ReadClassFile(
            path,
            [&](uint32_t, DatasetDrawing&& drawing) {
                if (!InSplit(drawing.keyId, split)) return;
                // Tested after the split, so the limit counts only drawings that belong to it; 0
                // means no limit.
                if (settings.limitPerClass && drawings >= settings.limitPerClass) return;
                ++drawings;
                std::vector<int> ranked = predictor.Rank(drawing);
                // Refused drawings stay in the count: with 10 drawings, 8 right and 2 refused,
                // top1 is 0.8000.
                if (ranked.empty()) ++refused;  // the game refuses it: a miss
                // A first place raises both counters, a second or third place only top3. The size
                // check covers refusals and models with fewer than three classes.
                for (size_t rank = 0; rank < 3 && rank < ranked.size(); ++rank) {
                    if (ranked[rank] == label->second) {
                        ++top3;
                        if (rank == 0) ++top1;
                    }
                }
            },
            [&](uint32_t index, const std::string& message) {
                std::cerr << path << ":" << index + 1 << ": skipped: " << message << "\n";
            });
        if (drawings == 0) continue;
        out << name << ": top1=" << Ratio(top1, drawings) << " top3=" << Ratio(top3, drawings) << " drawings=" << drawings
            << "\n";
        summary.classes++;
        summary.drawings += drawings;
        // Totals add up drawings, not class ratios: 90 of 100 and 5 of 10 give 95 of 110, or
        // 0.8636, so larger classes weigh more.
        summary.top1 += top1;
        summary.top3 += top3;
    }
    if (refused) std::cerr << "eval: " << refused << " drawings were too small for the game\n";
    out << "top1=" << Ratio(summary.top1, summary.drawings) << " top3=" << Ratio(summary.top3, summary.drawings)
        << " classes=" << summary.classes << " drawings=" << summary.drawings << "\n";
    return summary;
}

}  // namespace doodle
