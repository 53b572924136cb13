// ./tramzo doodle prep|eval: turns Quick Draw stroke files into network inputs the way the game
// does, and measures a model on them.

#include <cstdlib>
#include <iostream>
#include <thread>

#include "tools/doodle/Eval.h"
#include "tools/doodle/Options.h"
#include "engine/render/image.h"
#include "tools/doodle/Prep.h"
#include "tools/doodle/TensorFile.h"

namespace {

// Written by hand: an option added to the list that a command passes to Options does not show up
// here by itself. Help prints it to standard output, usage errors to standard error.
constexpr const char* kUsage = R"(usage:
  doodle prep --data DIR --out FILE [--split train|holdout|all] [--limit N] [--jobs N]
              [--augment K --seed N] [--rotate DEG] [--scale F] [--shear F] [--aspect F]
              [--translate UNITS] [--jitter UNITS] [--drop-stroke P] [--shorten-stroke P]
              [--shorten-max F] [--finger-step MIN] [--finger-step-max MAX] [--width-variation F]
              [--simplify MIN] [--simplify-max MAX]
  doodle pictures --in FILE --out FILE [--jobs N]
  doodle preview --in FILE --out PNG [--count N]
  doodle eval --model FILE --labels FILE --data DIR [--split train|holdout|all] [--limit N]
              [--training-data DIR]

prep writes every drawing of the split (and K augmented copies of it) as the game's network
input into a doodle tensor file. Augmentation ranges: --rotate (degrees, ±), --scale (1 ± F),
--shear (±F), --aspect (1 ± F), --translate (canvas units, ±), --jitter (dataset units, normal
deviation per point), --drop-stroke and --shorten-stroke (chance per stroke), --shorten-max (the
largest fraction cut), --finger-step/--finger-step-max (canvas units a finger moves per frame),
--width-variation (AI-board stroke width 1 ± F), --simplify/--simplify-max (strokes simplified
again with a Ramer-Douglas-Peucker tolerance in that range of dataset units).
pictures brings drawings that come as pictures (a tensor file of ink-high pictures, such as the
28 x 28 bitmaps) to the network input: each is enlarged onto a board and goes through the game's
recognition input (crop, scale, grey levels); too little ink is refused as in the game.
preview draws the first N records of a tensor file as a grid of pictures (ink dark).
eval runs the game's predictor on every drawing of the split and prints top-1 and top-3 accuracy
per class and overall. Without --split it scores the hold-out of the training folder
(--training-data, default $TRAMZO_TRAINING_STROKES) and every drawing of any other folder.)";

// The worker count when --jobs is absent. TRAMZO_JOBS wins if it starts with a positive number;
// otherwise the machine's thread count is used.
unsigned DefaultJobs() {
    if (const char* jobs = std::getenv("TRAMZO_JOBS")) {
        // atoi gives 0 for text that is no number, so "abc", "0" and "-2" all fall through to the
        // hardware count, while "8" gives 8.
        int value = std::atoi(jobs);
        if (value > 0) return static_cast<unsigned>(value);
    }
    // hardware_concurrency may return 0 when the count is unknown; at least one job must remain.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Copies the options into PrepSettings and checks the augmentation ranges before RunPrep starts,
// so a bad range ends with the usage text and no work done.
int Prep(const std::vector<std::string>& args) {
    doodle::Options options(args, {"data", "out", "split", "limit", "jobs", "augment", "seed", "rotate", "scale", "shear",
                                   "aspect", "translate", "jitter", "drop-stroke", "shorten-stroke", "shorten-max",
                                   "finger-step", "finger-step-max", "width-variation", "simplify",
                                   "simplify-max"});
    doodle::PrepSettings settings;
    settings.dataDir = options.Text("data");
    settings.outPath = options.Text("out");
    settings.split = doodle::ParseSplit(options.Text("split", "train"));
    settings.limitPerClass = static_cast<uint32_t>(options.Whole("limit", 0, 0, 1 << 30));
    settings.jobs = static_cast<unsigned>(options.Whole("jobs", DefaultJobs(), 1, 256));
    settings.augmentCopies = static_cast<uint32_t>(options.Whole("augment", 0, 0, 1000));
    settings.seed = static_cast<uint64_t>(options.Whole("seed", 1, 0, INT64_MAX));
    // A reference, so the assignments below land in the settings that RunPrep gets.
    doodle::Augmentation& a = settings.augmentation;
    a.rotationDegrees = static_cast<float>(options.Number("rotate", 0));
    a.scale = static_cast<float>(options.Number("scale", 0));
    a.shear = static_cast<float>(options.Number("shear", 0));
    a.aspect = static_cast<float>(options.Number("aspect", 0));
    a.translation = static_cast<float>(options.Number("translate", 0));
    a.jitter = static_cast<float>(options.Number("jitter", 0));
    a.dropStroke = static_cast<float>(options.Number("drop-stroke", 0));
    a.shortenStroke = static_cast<float>(options.Number("shorten-stroke", 0));
    // Falls back to the value Augmentation itself starts with, so that default is kept in one
    // place.
    a.shortenMax = static_cast<float>(options.Number("shorten-max", a.shortenMax));
    a.fingerStepMin = static_cast<float>(options.Number("finger-step", doodle::DefaultFingerStep));
    // The maximum falls back to the minimum just read, so this line has to follow it:
    // --finger-step 20 alone gives the range 20 to 20, a fixed step.
    a.fingerStepMax = static_cast<float>(options.Number("finger-step-max", a.fingerStepMin));
    a.widthVariation = static_cast<float>(options.Number("width-variation", 0));
    a.simplifyMin = static_cast<float>(options.Number("simplify", 0));
    // Same pattern as the finger step: --simplify 2 alone means 2 to 2, --simplify-max 3 alone
    // means 0 to 3, and neither means 0 to 0.
    a.simplifyMax = static_cast<float>(options.Number("simplify-max", a.simplifyMin));
    if (a.simplifyMin < 0 || a.simplifyMax < a.simplifyMin) throw doodle::UsageError("--simplify needs 0 <= MIN <= MAX");
    // Unlike the simplify tolerance, a step of 0 is refused: a finger that moves nothing per frame
    // would not get along its stroke.
    if (a.fingerStepMin <= 0 || a.fingerStepMax < a.fingerStepMin) throw doodle::UsageError("finger steps must be positive, min <= max");
    // These are used as 1 ± F. With 0.3 the factor runs from 0.7 to 1.3; at 1 the lower end would
    // be 0 and flatten the drawing or its stroke width to nothing.
    if (a.scale >= 1 || a.aspect >= 1 || a.widthVariation >= 1 || a.scale < 0 || a.aspect < 0 || a.widthVariation < 0) {
        throw doodle::UsageError("--scale, --aspect and --width-variation take a fraction from 0 to below 1");
    }
    // Both ends are allowed: 0 turns an effect off and 1 applies it in full. The default of
    // shortenMax passes through this check too.
    for (float p : {a.dropStroke, a.shortenStroke, a.shortenMax}) {
        if (p < 0 || p > 1) throw doodle::UsageError("chances and fractions lie between 0 and 1");
    }
    // Only a notice, and the run goes on with seed 1. It goes to standard error to keep the
    // summary on standard output clean for scripts.
    if (settings.augmentCopies > 0 && !options.Has("seed")) std::cerr << "doodle prep: no --seed given, using 1\n";
    doodle::PrepSummary summary = doodle::RunPrep(settings);
    std::cout << "classes=" << summary.classes << " drawings=" << summary.drawings << " records=" << summary.records
              << " refused=" << summary.refused << " unreadable=" << summary.unreadable << "\n";
    return 0;
}

// Shares the PrepSummary type with Prep; its drawings count is printed here under the name
// pictures.
int Pictures(const std::vector<std::string>& args) {
    doodle::Options options(args, {"in", "out", "jobs"});
    doodle::PicturePrepSettings settings;
    settings.inPath = options.Text("in");
    settings.outPath = options.Text("out");
    settings.jobs = static_cast<unsigned>(options.Whole("jobs", DefaultJobs(), 1, 256));
    doodle::PrepSummary summary = doodle::RunPicturePrep(settings);
    std::cout << "classes=" << summary.classes << " pictures=" << summary.drawings << " records=" << summary.records
              << " refused=" << summary.refused << "\n";
    return 0;
}

int Eval(const std::vector<std::string>& args) {
    doodle::Options options(args, {"model", "labels", "data", "split", "limit", "training-data"});
    doodle::EvalSettings settings;
    settings.modelPath = options.Text("model");
    settings.labelsPath = options.Text("labels");
    settings.dataDir = options.Text("data");
    // Set only when the option is given, because a missing split has a meaning of its own: the
    // hold-out for the training folder, every drawing for any other.
    if (options.Has("split")) settings.split = doodle::ParseSplit(options.Text("split"));
    const char* training = std::getenv("TRAMZO_TRAINING_STROKES");
    // getenv returns null for an unset variable, and a string must not be built from null, hence
    // the empty text in its place.
    settings.trainingDir = options.Text("training-data", training ? training : "");
    settings.limitPerClass = static_cast<uint32_t>(options.Whole("limit", 0, 0, 1 << 30));
    doodle::RunEval(settings, std::cout);
    return 0;
}

// Lays the records out ten to a row, left to right and top to bottom, each in its own cell of a
// single picture.
int Preview(const std::vector<std::string>& args) {
    doodle::Options options(args, {"in", "out", "count"});
    auto file = doodle::ReadTensorFile(options.Text("in"));
    // Asking for more records than the file holds shows them all; 100 are shown when no count is
    // given.
    size_t count = std::min<size_t>(file.records.size(), options.Whole("count", 100, 1, 10000));
    // A cell is 32 + 2 = 34 pixels wide, which leaves a one-pixel border of background around each
    // record and so two pixels between neighbours.
    const int side = static_cast<int>(doodle::kTensorSide), perRow = 10, cell = side + 2;
    // Rounds up so a part-filled last row gets its space: 25 records give (25 + 9) / 10 = 3 rows.
    int rows = static_cast<int>((count + perRow - 1) / perRow);
    // A file without records gives 0 rows; the minimum of one keeps the picture from having no
    // height, and it comes out as 340 x 34 pixels of plain background.
    engine::render::Image grid(perRow * cell, std::max(1, rows) * cell, engine::Color{0.6f, 0.7f, 0.9f, 1});
    for (size_t i = 0; i < count; ++i) {
        const auto& record = file.records[i];
        // The + 1 skips the cell's border. Record 23 sits in column 3 of row 2, so its top left
        // pixel is at 3 * 34 + 1 = 103, 2 * 34 + 1 = 69.
        int ox = static_cast<int>(i % perRow) * cell + 1, oy = static_cast<int>(i / perRow) * cell + 1;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Records hold ink as high values; the flip turns 255 into black ink and 0 into
                // white paper. Values are stored top row first, the same order as the picture's
                // rows.
                auto v = static_cast<uint8_t>(255 - record.values[y * side + x]);
                grid.at(ox + x, oy + y) = {v, v, v, 255};
            }
    }
    grid.save_png(options.Text("out"));
    std::cout << "wrote " << count << " of " << file.records.size() << " records\n";
    return 0;
}

}  // namespace

// Exit codes: 0 for success or requested help, 2 for a wrong command line, 1 for a failure while
// running.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage << "\n";
        // A bare call prints the same text as help but counts as a mistake, so a script that lost
        // its arguments notices.
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    // The commands parse options alone, so the command word has to be gone before they see the
    // list.
    args.erase(args.begin());
    try {
        if (command == "prep") return Prep(args);
        if (command == "eval") return Eval(args);
        if (command == "pictures") return Pictures(args);
        if (command == "preview") return Preview(args);
        std::cerr << "doodle: unknown command '" << command << "'\n" << kUsage << "\n";
        return 2;
    } catch (const doodle::UsageError& error) {
        std::cerr << "doodle " << command << ": " << error.what() << "\n" << kUsage << "\n";
        return 2;
    } catch (const std::exception& error) {
        // A failure during the work, such as the TensorFileError that ReadTensorFile throws for a
        // truncated file, gets its message without the usage text, since the command line was not
        // at fault.
        std::cerr << "doodle " << command << ": " << error.what() << "\n";
        return 1;
    }
}
