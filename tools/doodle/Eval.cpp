#include "tools/doodle/Eval.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "drawing/LabelList.h"
#include "platform/inference/Worker.h"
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

std::string Ratio(uint32_t part, uint32_t whole) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.4f", whole ? static_cast<double>(part) / whole : 0.0);
    return buffer;
}

}  // namespace

EvalSummary RunEval(const EvalSettings& settings, std::ostream& out) {
    std::vector<std::string> labels = drawing::SplitLabels(ReadText(settings.labelsPath));
    std::map<std::string, int> labelIndex;
    for (size_t i = 0; i < labels.size(); ++i) labelIndex.emplace(labels[i], static_cast<int>(i));
    platform::inference::Worker worker(platform::inference::Model::Load(settings.modelPath));

    EvalSummary summary;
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
            [&](uint32_t index, DatasetDrawing&& drawing) {
                if (!InSplit(drawing.keyId, settings.split)) return;
                if (settings.limitPerClass && drawings >= settings.limitPerClass) return;
                ++drawings;
                auto input = BuildInput(drawing, 0, {}, 0, 0, index);
                if (!input) return;  // refused by the game: a miss
                worker.Execute(std::make_shared<platform::inference::Tensor>(std::move(input->tensor)));
                while (!worker.IsFinished()) std::this_thread::yield();
                std::vector<int> order = worker.PeekOutput()->ArgSortAscending();
                for (size_t rank = 0; rank < 3 && rank < order.size(); ++rank) {
                    if (order[order.size() - 1 - rank] == label->second) {
                        top3++;
                        if (rank == 0) top1++;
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
        summary.top1 += top1;
        summary.top3 += top3;
    }
    out << "top1=" << Ratio(summary.top1, summary.drawings) << " top3=" << Ratio(summary.top3, summary.drawings)
        << " classes=" << summary.classes << " drawings=" << summary.drawings << "\n";
    return summary;
}

}  // namespace doodle
