/*
 * Turns drawings into byte tensor records and writes them to one file, either from pictures in an
 * existing tensor file or from a folder of stroke files. Both ways give every job its own slot,
 * let ParallelFor fill the slots on several threads and then write them in index order from the
 * calling thread. The order of the records therefore does not depend on the number of threads. A
 * slot left empty stands for a refused input and is only counted.
 */
#include "tools/doodle/Prep.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "drawing/RecognitionInput.h"
#include "drawing/TextureScaler.h"
#include "tools/doodle/TensorFile.h"

namespace doodle {

// The calling thread works too, so 4 jobs start three threads, and 0 or 1 start none. It returns
// when all the work is done. The work must cope with running at once for different indexes and
// must keep its exceptions to itself, as one escaping a std::thread ends the program.
void ParallelFor(size_t count, unsigned jobs, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    auto run = [&] {
        // The atomic counter gives each index to exactly one thread, so slow items do not hold up
        // a fixed share.
        for (size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < std::max(1u, jobs); ++t) threads.emplace_back(run);
    run();
    for (auto& thread : threads) thread.join();
}

namespace {

TensorRecord RecordOf(uint16_t classIndex, uint32_t drawingIndex, uint16_t variant,
                      const platform::inference::Tensor& tensor) {
    TensorRecord record;
    record.classIndex = classIndex;
    record.drawingIndex = drawingIndex;
    record.variant = variant;
    auto values = tensor.values();
    // The cast drops any fraction, so the tensor must already hold values from 0 to 255, at least
    // as many as the record.
    for (size_t i = 0; i < record.values.size(); ++i) record.values[i] = static_cast<uint8_t>(values[i]);
    return record;
}

}  // namespace

// Turns ink into paper brightness: 0 becomes white, 255 black and 51 becomes 0.8. The board is
// then enlarged by the given scale.
drawing::Texture2D PictureBoard(const TensorRecord& picture, int scale) {
    const int side = static_cast<int>(kTensorSide);
    drawing::Texture2D board(side, side, engine::Color::white());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Texture rows count from the bottom; the record's from the top.
            const float paper = 1.0f - static_cast<float>(picture.values[static_cast<size_t>(y) * side + x]) / 255.0f;
            board.At(x, side - 1 - y) = {paper, paper, paper, 1.0f};
        }
    }
    drawing::TextureScaler::Rescale(board, side * scale, side * scale, drawing::FilterMode::Bilinear);
    return board;
}

PrepSummary RunPicturePrep(const PicturePrepSettings& settings) {
    TensorFile pictures = ReadTensorFile(settings.inPath);
    std::vector<std::optional<TensorRecord>> records(pictures.records.size());
    // Each job writes only to its own element and the vector is not resized meanwhile, so no lock
    // is needed.
    ParallelFor(records.size(), settings.jobs, [&](size_t i) {
        const TensorRecord& picture = pictures.records[i];
        try {
            auto input = drawing::RecognitionInput::FromBoardPicture(PictureBoard(picture));
            records[i] = RecordOf(picture.classIndex, picture.drawingIndex, picture.variant, input.tensor);
        } catch (const drawing::ConstraintException&) {
            // too little ink: refused as the game refuses it
        }
    });
    // The class list is passed on unchanged because the records keep their class indexes into it.
    TensorFileWriter writer(settings.outPath, pictures.classes);
    PrepSummary summary;
    summary.classes = static_cast<uint32_t>(pictures.classes.size());
    summary.drawings = static_cast<uint32_t>(records.size());
    for (const auto& record : records) {
        if (record) {
            writer.Write(*record);
        } else {
            ++summary.refused;
        }
    }
    writer.Close();
    summary.records = writer.Count();
    return summary;
}

PrepSummary RunPrep(const PrepSettings& settings) {
    std::vector<std::string> classes = ListClasses(settings.dataDir);
    // Checked before the writer is created, so a folder without classes does not get as far as the
    // output file.
    if (classes.empty()) throw FormatError("no .ndjson files in " + settings.dataDir);
    TensorFileWriter writer(settings.outPath, classes);
    // The counter rewrites its own line with a carriage return, which only suits a terminal, so it
    // is left out when stderr is redirected.
    const bool progress = isatty(STDERR_FILENO);
    PrepSummary summary;
    summary.classes = static_cast<uint32_t>(classes.size());
    for (uint32_t classIndex = 0; classIndex < classes.size(); ++classIndex) {
        std::string path = (std::filesystem::path(settings.dataDir) / (classes[classIndex] + ".ndjson")).string();
        std::vector<std::pair<uint32_t, DatasetDrawing>> drawings;
        ReadClassFile(
            path,
            [&](uint32_t index, DatasetDrawing&& drawing) {
                if (!InSplit(drawing.keyId, settings.split)) return;
                if (settings.limitPerClass && drawings.size() >= settings.limitPerClass) return;
                // The index within the file is kept because drawings left out by the split make it
                // differ from the position in this vector.
                drawings.emplace_back(index, std::move(drawing));
            },
            [&](uint32_t index, const std::string& message) {
                std::cerr << path << ":" << index + 1 << ": skipped: " << message << "\n";
                ++summary.unreadable;
            });
        const uint32_t copies = settings.augmentCopies + 1;
        std::vector<std::optional<TensorRecord>> records(drawings.size() * copies);
        ParallelFor(records.size(), settings.jobs, [&](size_t job) {
            // Jobs number the variants of each drawing in a row. With 2 augmented copies there are
            // 3 variants, so job 7 is drawing 2, variant 1.
            const auto& [drawingIndex, drawing] = drawings[job / copies];
            auto variant = static_cast<uint16_t>(job % copies);
            auto input = BuildInput(drawing, variant, settings.augmentation, settings.seed, classIndex, drawingIndex);
            if (!input) return;
            records[job] = RecordOf(static_cast<uint16_t>(classIndex), drawingIndex, variant, input->tensor);
        });
        for (const auto& record : records) {
            if (record) {
                writer.Write(*record);
            } else {
                // Counts variants, not drawings: one drawing refused in all 3 variants adds 3 here
                // but 1 to summary.drawings.
                ++summary.refused;
            }
        }
        summary.drawings += static_cast<uint32_t>(drawings.size());
        if (progress) std::cerr << "\r" << classIndex + 1 << "/" << classes.size() << " classes" << std::flush;
    }
    if (progress) std::cerr << "\n";
    writer.Close();
    summary.records = writer.Count();
    return summary;
}

}  // namespace doodle
