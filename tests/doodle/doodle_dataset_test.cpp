/*
 * Checks the doodle tools from dataset line to training file. Lines of JSON are parsed into
 * strokes, split into training and hold-out by a hash of the key, replayed as finger movements on
 * a canvas, and turned into a 32 x 32 network input, which is either scored by the model or
 * written as a record. Expected values are worked out by hand or recomputed from the same key
 * hash, and one test compares the tool's replay with the game's own component. Tests that need
 * files build them in a folder of their own under the temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "drawing/BoardGeometry.h"
#include "drawing/InputGeneratorForAI.h"
#include "drawing/Registration.h"
#include "engine/core/core.h"
#include "engine/testing/harness.h"
#include "tools/doodle/Eval.h"
#include "tools/doodle/Prep.h"
#include "tools/doodle/QuickDraw.h"
#include "tools/doodle/Replay.h"
#include "tools/doodle/TensorFile.h"

namespace doodle {
namespace {

// The folder is wiped before use, so leftovers of an earlier run cannot affect the result. Two
// tests that pass the same name would delete each other's files, so each name has to be unique.
std::filesystem::path TempDir(const std::string& name) {
    const char* base = std::getenv("TRAMZO_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / ("doodle-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The stream is a temporary that closes at the end of the statement, so the text can be read back
// at once. An existing file is replaced, and binary mode keeps line ends as given, which matters
// where bytes are counted.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Builds one dataset line without its line end. The strokes go in as raw JSON and nothing is
// escaped, which lets tests pass malformed strokes on purpose.
std::string Line(const std::string& key, const std::string& strokes) {
    return R"({"word":"x","key_id":")" + key + R"(","drawing":)" + strokes + "}";
}

// A stroke is a list of x values followed by a list of y values. This one runs (0,0), (255,0),
// (255,255), (0,255) and back to (0,0), so the outline is closed; kTriangle closes in the same
// way.
const std::string kSquare = "[[[0,255,255,0,0],[0,0,255,255,0]]]";
const std::string kTriangle = "[[[0,128,255,0],[255,0,255,255]]]";

TEST(QuickDraw, HoldoutFollowsTheKeyHash) {
    EXPECT_EQ(Fnv1a32(""), 2166136261u);
    // FNV-1a mixes each byte in with XOR before multiplying; doing it the other way round gives a
    // different hash and would move keys between the splits.
    EXPECT_EQ(Fnv1a32("a"), 0xe40c292cu);
    // Find one key of each side and check the split agrees with the hash.
    int holdout = 0;
    for (int i = 0; i < 200; ++i) {
        std::string key = std::to_string(5000000000000000ll + i * 7919);
        // One hash value in ten belongs to the hold-out, so about 20 of the 200 keys are expected
        // there. The loose bounds below, 6 to 39, catch a split that is empty or far too large
        // without depending on the exact count.
        bool expected = Fnv1a32(key) % 10 == 0;
        EXPECT_EQ(IsHoldout(key), expected);
        EXPECT_EQ(InSplit(key, Split::Holdout), expected);
        EXPECT_EQ(InSplit(key, Split::Train), !expected);
        EXPECT_TRUE(InSplit(key, Split::All));
        holdout += expected;
    }
    EXPECT_GT(holdout, 5);
    EXPECT_LT(holdout, 40);
    EXPECT_THROW(ParseSplit("test"), std::invalid_argument);
}

// A split that was asked for wins. Without one, the hold-out is used when the data folder is the
// training folder, and all drawings otherwise, because a model scored on drawings it learned from
// would look better than it is.
TEST(Eval, SplitFilterKeepsToTheTrainingFolderUnlessAsked) {
    auto dir = TempDir("eval-split");
    std::filesystem::create_directories(dir / "training");
    std::filesystem::create_directories(dir / "other");
    const std::string training = (dir / "training").string();
    struct Case {
        std::string data;
        std::string trainingDir;
        std::optional<Split> asked;
        Split expected;
    };
    const std::vector<Case> cases = {
        {training, training, std::nullopt, Split::Holdout},
        {(dir / "training" / ".").string(), training, std::nullopt, Split::Holdout},  // same folder, other spelling
        {(dir / "other").string(), training, std::nullopt, Split::All},
        {(dir / "other").string(), "", std::nullopt, Split::All},
        {training, training, Split::All, Split::All},
        {(dir / "other").string(), training, Split::Holdout, Split::Holdout},
    };
    for (const auto& c : cases) {
        EvalSettings settings;
        settings.dataDir = c.data;
        settings.trainingDir = c.trainingDir;
        settings.split = c.asked;
        EXPECT_EQ(EvalSplit(settings), c.expected) << c.data << " trained on '" << c.trainingDir << "'";
    }
}

// The shipped model through the game's predictor: a folder it was not trained from is scored
// whole, the training folder only on its hold-out.
TEST(Eval, ScoresEveryDrawingOfAnotherFolder) {
    auto dir = TempDir("eval-folder");
    auto data = dir / "data";
    std::filesystem::create_directories(data);
    std::string lines;
    uint32_t holdout = 0;
    const uint32_t count = 12;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key = std::to_string(6100000000000000ll + i * 104729);
        lines += Line(key, kSquare) + "\n";
        holdout += IsHoldout(key);
    }
    // If all twelve keys fell into the hold-out, the whole-folder run and the hold-out run would
    // give the same count and the last check would prove nothing.
    ASSERT_LT(holdout, count);
    WriteFile(data / "square.ndjson", lines);
    EvalSettings settings;
    settings.modelPath = std::string(TRAMZO_RESOURCE_DIR) + "/Common/AIModel/model.onnx";
    settings.labelsPath = std::string(TRAMZO_RESOURCE_DIR) + "/Common/AIModel/EnglishLabels.txt";
    settings.dataDir = data.string();
    // This folder is not created by the test; it only has to differ from the data folder, so that
    // the split falls to All.
    settings.trainingDir = (dir / "elsewhere").string();
    std::ostringstream report;
    EvalSummary other = RunEval(settings, report);
    EXPECT_EQ(other.drawings, count);
    EXPECT_EQ(other.top3, count) << report.str();  // a plain square is one the model knows
    EXPECT_NE(report.str().find("square: top1="), std::string::npos);

    // The same data now counts as the training folder, so only the keys that IsHoldout accepted
    // above may be scored.
    settings.trainingDir = data.string();
    EXPECT_EQ(RunEval(settings, report).drawings, holdout);
}

TEST(QuickDraw, ParsesStrokesAndRejectsBrokenLines) {
    // The coordinate lists pair up by position: the first stroke is (1,3), (2,4) and the second is
    // the single point (5,6).
    DatasetDrawing drawing = ParseDrawing(Line("42", "[[[1,2],[3,4]],[[5],[6]]]"));
    EXPECT_EQ(drawing.keyId, "42");
    ASSERT_EQ(drawing.strokes.size(), 2u);
    EXPECT_EQ(drawing.strokes[0][1].x, 2);
    EXPECT_EQ(drawing.strokes[0][1].y, 4);
    // In order: cut-off JSON, an array where an object belongs, no key, x and y lists of different
    // length, a coordinate that is text, and a stroke without y values.
    for (std::string bad : {std::string("{"), std::string("[]"), std::string(R"({"drawing":[]})"),
                            Line("1", "[[[1,2],[3]]]"), Line("1", R"([[["a"],[1]]])"), Line("1", "[[[1,2]]]")}) {
        EXPECT_THROW(ParseDrawing(bad), FormatError) << bad;
    }
}

// The longer side, 500, is scaled to 255, a factor of 0.51 used for both axes so the shape is
// kept. The height of 250 becomes 127.5, and the point (150,165), which lies (250,125) from the
// corner, becomes (127.5, 63.75).
TEST(QuickDraw, RawDrawingsComeInTheSimplifiedFrame) {
    // Canvas pixels with times: 500 wide, 250 high, starting at (-100, 40).
    DatasetDrawing raw = ParseDrawing(Line("7", "[[[-100,400],[40,290],[0,16]],[[150],[165],[40]]]"));
    ASSERT_EQ(raw.strokes.size(), 2u);
    EXPECT_FLOAT_EQ(raw.strokes[0][0].x, 0);
    EXPECT_FLOAT_EQ(raw.strokes[0][0].y, 0);
    EXPECT_FLOAT_EQ(raw.strokes[0][1].x, 255);
    EXPECT_FLOAT_EQ(raw.strokes[0][1].y, 127.5f);
    EXPECT_FLOAT_EQ(raw.strokes[1][0].x, 127.5f);
    EXPECT_FLOAT_EQ(raw.strokes[1][0].y, 63.75f);
    // A simplified drawing stays as it is, even when it does not span the whole frame.
    DatasetDrawing simplified = ParseDrawing(Line("8", "[[[10,100],[20,60]]]"));
    EXPECT_EQ(simplified.strokes[0][1].x, 100);
    EXPECT_EQ(simplified.strokes[0][0].y, 20);
}

TEST(QuickDraw, ClassesSortByByteValueAndBadLinesKeepIndices) {
    auto dir = TempDir("classes");
    WriteFile(dir / "b.ndjson", "");
    WriteFile(dir / "The Eiffel Tower.ndjson", "");
    WriteFile(dir / "a b.ndjson", "");
    WriteFile(dir / "notes.txt", "");
    // Upper case sorts before lower case by byte value, and "a b" comes before "b". The order
    // matters because a class's position in this list is the index stored in the records. The text
    // file is passed over.
    EXPECT_EQ(ListClasses(dir.string()), (std::vector<std::string>{"The Eiffel Tower", "a b", "b"}));

    // The broken second line is reported as index 1 and still uses up its number, so the third
    // line stays index 2 and an index leads back to its line in the file.
    WriteFile(dir / "b.ndjson", Line("1", kSquare) + "\nnot json\n" + Line("3", kSquare) + "\n");
    std::vector<uint32_t> good, bad;
    ReadClassFile((dir / "b.ndjson").string(), [&](uint32_t i, DatasetDrawing&&) { good.push_back(i); },
                  [&](uint32_t i, const std::string&) { bad.push_back(i); });
    EXPECT_EQ(good, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(bad, (std::vector<uint32_t>{1}));
    EXPECT_THROW(ReadClassFile((dir / "missing.ndjson").string(), nullptr, nullptr), FormatError);
}

// The box around the drawing is 255 x 100, so its centre (127.5, 50) moves to the origin. Dataset
// y grows downwards and canvas y upwards, which turns y = 0 into +50 and y = 100 into -50, before
// scaling.
TEST(Replay, DatasetDrawingIsCentredAndScaledToCanvas) {
    auto strokes = DatasetToCanvas(ParseDrawing(Line("1", "[[[0,255],[0,100]]]")));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_FLOAT_EQ(strokes[0][0].x, -127.5f * CanvasUnitsPerDatasetUnit);
    EXPECT_FLOAT_EQ(strokes[0][0].y, 50 * CanvasUnitsPerDatasetUnit);  // y turned upwards
    EXPECT_FLOAT_EQ(strokes[0][1].x, 127.5f * CanvasUnitsPerDatasetUnit);
    EXPECT_FLOAT_EQ(strokes[0][1].y, -50 * CanvasUnitsPerDatasetUnit);
}

// Distance is measured along the stroke and carried round corners. After (8,0) two units remain to
// the corner, so the next step of 8 ends 6 units up, at (10,6), and the corner itself is not
// visited. The end point is added although only 3 units are left.
TEST(Replay, FingerWalksTheStrokeAtEvenSteps) {
    using drawing::Vector3;
    auto positions = FingerPositions({{0, 0, 0}, {10, 0, 0}, {10, 25, 0}}, 8);
    std::vector<Vector3> expected{{0, 0, 0}, {8, 0, 0}, {10, 6, 0}, {10, 14, 0}, {10, 22, 0}, {10, 25, 0}};
    ASSERT_EQ(positions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(positions[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(positions[i].y, expected[i].y, 1e-4f) << i;
    }
    EXPECT_EQ(FingerPositions({{3, 4, 0}}, 8).size(), 1u);
}

TEST(Replay, DrawingReachesTheNetworkInputWithInkInside) {
    auto input = BuildInput(ParseDrawing(Line("1", kSquare)), 0, {}, 0, 0, 0);
    ASSERT_TRUE(input);
    const auto& t = input->tensor;
    // The square's outline fills the 28-pixel box (its round caps make it a pixel wider than
    // high); its middle and the padding stay white.
    int top = 32, bottom = -1, left = 32, right = -1;
    // The bounds start inverted, so the first inked pixel sets them. With no ink at all the width
    // comes out as -32 and the checks fail. In the tensor, ink is high and blank paper is 0.
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column)
            if (t.at({0, row, column, 0}) > 200) {
                top = std::min(top, row), bottom = std::max(bottom, row);
                left = std::min(left, column), right = std::max(right, column);
            }
    EXPECT_EQ(right - left + 1, 28);
    EXPECT_GE(bottom - top + 1, 26);
    EXPECT_EQ(t.at({0, 16, 16, 0}), 0.0f);
    EXPECT_EQ(t.at({0, 0, 0, 0}), 0.0f);
    EXPECT_EQ(t.at({0, 31, 31, 0}), 0.0f);
    // A single dot is refused like a tap on an empty board.
    EXPECT_FALSE(BuildInput(ParseDrawing(Line("1", "[[[5],[5]]]")), 0, {}, 0, 0, 0));
}

// The tool's replay and the game's AI board component give the network the same input.
TEST(Replay, GameBoardComponentMatchesTheToolsReplay) {
    // The component types have to be registered before the prefab is parsed, since its JSON refers
    // to them by type name.
    drawing::RegisterComponents();
    engine::testing::Harness h;
    engine::Scene& scene = h.scene();
    engine::Node& board = scene.create_node("BoardForAI");
    engine::Node& root = scene.create_node("Generator");
    // The node stays inactive until the board and the line template are set, so the component is
    // not brought to life half wired.
    root.set_active(false);
    auto& generator = root.add_component<drawing::InputGeneratorForAI>();
    generator.boardForAI = &board;
    generator.lineTemplate = engine::Prefab::parse(
        R"({"name": "AILine", "components": [{"type": "UILineRenderer"},
            {"type": "Line", "fields": {"offsetBetweenPoints": 10, "useBezier": true}}]})", "AI stroke");
    root.set_active(true);
    h.step_frames();
    // The second drawing has a bent stroke, a straight one and a single dot, which covers the
    // start of new lines and a stroke without length.
    for (const std::string& strokes : {kTriangle, std::string("[[[0,40,90,200],[10,80,20,60]],[[30,30],[0,250]],[[100],[100]]]")}) {
        DatasetDrawing drawing = ParseDrawing(Line("5", strokes));
        // The same generator serves both drawings, so the earlier ink has to be cleared or it
        // would be part of the second input.
        generator.OnClean();
        ReplayAsCanvas(DatasetToCanvas(drawing), ReplaySettings(), [&] { generator.OnNewLine(); },
                       [&](const drawing::Vector3& p) { generator.OnNewPoint(p); });
        auto fromGame = generator.GetInput(nullptr);
        auto fromTool = BuildInput(drawing, 0, {}, 0, 0, 0);
        ASSERT_TRUE(fromTool);
        auto a = fromGame->values();
        auto b = fromTool->tensor.values();
        // Exact equality is intended: both sides must give the same floats, and the four-iterator
        // form also fails on different lengths. A tolerance would hide a drift between what the
        // model is trained on and what the game feeds it.
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << strokes;
    }
}

// Tolerance 0.5 keeps all six points. Tolerance 2 drops only the 1-unit bump at x = 10; the point
// at x = 20 stays because it lies about 3.9 off the line from (0,0) to (30,6). Tolerance 8 drops
// the 6-unit bump as well, leaving the corner and the two ends.
TEST(Replay, SimplifyKeepsTheCornersWithinTheTolerance) {
    // A square's side with a 1-unit bump and a 6-unit bump, then the corner and the next side.
    DatasetStroke stroke{{0, 0}, {10, 1}, {20, 0}, {30, 6}, {40, 0}, {40, 40}};
    auto xs = [](const DatasetStroke& s) {
        std::vector<float> out;
        for (const auto& p : s) out.push_back(p.x);
        return out;
    };
    EXPECT_EQ(xs(Simplify(stroke, 0.5f)), (std::vector<float>{0, 10, 20, 30, 40, 40}));
    EXPECT_EQ(xs(Simplify(stroke, 2)), (std::vector<float>{0, 20, 30, 40, 40}));
    EXPECT_EQ(xs(Simplify(stroke, 8)), (std::vector<float>{0, 40, 40}));
    // The two ends are kept whatever the tolerance, so a stroke never shrinks to nothing.
    EXPECT_EQ(Simplify({{1, 1}, {2, 2}}, 100).size(), 2u);
}

// The variant number is the only argument that changes between the four calls. The same number
// must give the same pixels again, so a training file can be rebuilt, while different numbers must
// give different pictures.
TEST(Replay, AugmentedCopiesAreRepeatableAndDiffer) {
    Augmentation a;
    a.rotationDegrees = 20;
    a.jitter = 2;
    a.widthVariation = 0.3f;
    DatasetDrawing triangle = ParseDrawing(Line("1", kTriangle));
    auto plain = BuildInput(triangle, 0, a, 9, 3, 4);
    auto first = BuildInput(triangle, 1, a, 9, 3, 4);
    auto again = BuildInput(triangle, 1, a, 9, 3, 4);
    auto second = BuildInput(triangle, 2, a, 9, 3, 4);
    ASSERT_TRUE(plain && first && again && second);
    // Copies the values into vectors, so that whole inputs can be compared by content.
    auto values = [](const auto& input) {
        auto v = input->tensor.values();
        return std::vector<float>(v.begin(), v.end());
    };
    EXPECT_EQ(values(first), values(again));
    EXPECT_NE(values(first), values(second));
    EXPECT_NE(values(first), values(plain));
}

TEST(TensorFile, PrepWritesTheFixedLayout) {
    auto dir = TempDir("prep");
    auto data = dir / "data";
    std::filesystem::create_directories(data);
    // Key "0" is in the hold-out only when its hash says so; count what each split must hold.
    std::vector<std::string> keys{"5418964773502976", "5177159863762944", "6005461234567890", "4711"};
    std::string lines;
    size_t train = 0;
    for (const auto& key : keys) {
        lines += Line(key, kSquare) + "\n";
        train += !IsHoldout(key);
    }
    WriteFile(data / "square.ndjson", lines);
    // "Triangle" sorts before "square" by byte value, so it becomes class 0 although its file is
    // written second.
    WriteFile(data / "Triangle.ndjson", Line("77", kTriangle) + "\n");
    PrepSettings settings;
    settings.dataDir = data.string();
    settings.outPath = (dir / "out.bin").string();
    // Two augmented copies plus the plain drawing make three records for each drawing, with
    // variants 0 to 2.
    settings.augmentCopies = 2;
    settings.jobs = 3;
    PrepSummary summary = RunPrep(settings);
    // The one triangle counts only if its key is on the training side; the negated bool adds 1 or
    // 0.
    size_t expectedDrawings = train + !IsHoldout("77");
    EXPECT_EQ(summary.drawings, expectedDrawings);
    EXPECT_EQ(summary.records, expectedDrawings * 3);

    TensorFile file = ReadTensorFile(settings.outPath);
    EXPECT_EQ(file.classes, (std::vector<std::string>{"Triangle", "square"}));
    ASSERT_EQ(file.records.size(), summary.records);
    // Records come class by class, drawing by drawing, variant by variant.
    for (size_t i = 1; i < file.records.size(); ++i) {
        const auto &a = file.records[i - 1], &b = file.records[i];
        // std::tie compares class first, then drawing, then variant. The order has to hold
        // although the work is shared between three jobs.
        EXPECT_LE(std::tie(a.classIndex, a.drawingIndex, a.variant), std::tie(b.classIndex, b.drawingIndex, b.variant));
    }
    for (const auto& record : file.records) {
        // The drawing index is the line's position in its class file with hold-out lines counted
        // too, which is why it can be used directly on the list of keys.
        const std::string& key = record.classIndex == 0 ? std::string("77") : keys[record.drawingIndex];
        EXPECT_FALSE(IsHoldout(key));
        EXPECT_LT(record.variant, 3);
    }
    // Header bytes as the training script reads them.
    std::ifstream in(settings.outPath, std::ios::binary);
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    EXPECT_EQ(std::string(head.begin(), head.begin() + 8), "TZDOODL1");
    // Numbers are stored low byte first. There are at most five training drawings and so at most
    // 15 records, which means the low byte at offset 16 holds the whole count.
    EXPECT_EQ(head[8], 32);
    EXPECT_EQ(head[12], 2);
    EXPECT_EQ(head[16], summary.records & 0xff);
    EXPECT_EQ(head[20], 8);  // u16 length of "Triangle"
    EXPECT_EQ(head[21], 0);
    // The file is exactly header + names + records.
    size_t size = 8 + 12 + (2 + 8) + (2 + 6) + summary.records * (2 + 4 + 2 + 1024);
    EXPECT_EQ(std::filesystem::file_size(settings.outPath), size);
}

// Columns and rows of a record that hold ink, as [first, last] (first > last when there is none).
struct InkSpan {
    // Starting from inverted bounds lets min and max work from the first inked pixel on without a
    // special case.
    int left = 32, right = -1, top = 32, bottom = -1;
};
// Pixels are stored row by row, so (x, y) is at y * 32 + x. Only values above 127 count as ink,
// which leaves out the faint edge of a smoothed stroke.
InkSpan InkOf(const TensorRecord& record) {
    InkSpan span;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (record.values[static_cast<size_t>(y) * 32 + x] > 127) {
                span.left = std::min(span.left, x), span.right = std::max(span.right, x);
                span.top = std::min(span.top, y), span.bottom = std::max(span.bottom, y);
            }
    return span;
}

// Four pictures go in and two come out. The refused ones must not shift anything: the survivors
// keep their input order, their class and their drawing number.
TEST(Pictures, ReachTheNetworkInputAsABoardDrawingWouldAndKeepTheirNames) {
    auto dir = TempDir("pictures");
    auto in = (dir / "pictures.bin").string(), out = (dir / "records.bin").string();
    // Paints a filled w x h rectangle with its top-left corner at (x0, y0); it has to lie inside
    // the 32 x 32 frame, as nothing is clipped.
    auto picture = [](uint16_t cls, uint32_t drawing, int x0, int y0, int w, int h) {
        TensorRecord r;
        r.classIndex = cls;
        r.drawingIndex = drawing;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) r.values[static_cast<size_t>(y) * 32 + x] = 255;
        return r;
    };
    {
        // The writer is closed and gone before the file is read back by the next step.
        TensorFileWriter writer(in, {"bar", "box"});
        writer.Write(picture(1, 7, 0, 0, 20, 8));      // wide, in the top-left corner
        writer.Write(picture(0, 3, 20, 5, 4, 24));     // tall, off centre
        writer.Write(picture(0, 4, 10, 10, 2, 2));     // a dot: too little ink for the game
        writer.Write(TensorRecord{});                   // nothing drawn
        writer.Close();
    }
    PrepSummary summary = RunPicturePrep({in, out, 2});
    EXPECT_EQ(summary.drawings, 4u);
    EXPECT_EQ(summary.refused, 2u);
    TensorFile file = ReadTensorFile(out);
    EXPECT_EQ(file.classes, (std::vector<std::string>{"bar", "box"}));
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].classIndex, 1);
    EXPECT_EQ(file.records[0].drawingIndex, 7u);
    EXPECT_EQ(file.records[1].classIndex, 0);
    EXPECT_EQ(file.records[1].drawingIndex, 3u);
    // The longer side becomes 28 pixels and the drawing sits in the middle of the 32 x 32 input.
    for (const auto& [record, wide] : {std::pair{file.records[0], true}, std::pair{file.records[1], false}}) {
        InkSpan ink = InkOf(record);
        const int width = ink.right - ink.left + 1, height = ink.bottom - ink.top + 1;
        EXPECT_NEAR(wide ? width : height, 28, 1);
        // The shorter side keeps its proportion: 8 of 20 becomes about 11.2 pixels, and 4 of 24
        // about 4.7. The tolerance of 2 leaves room for rounding and soft edges.
        EXPECT_NEAR(wide ? height : width, 28.0 * (wide ? 8.0 / 20 : 4.0 / 24), 2);
        // In a centred drawing the left margin equals the right one; ink from column 2 to column
        // 29 gives 2 on both sides.
        EXPECT_NEAR(ink.left, 31 - ink.right, 1);
        EXPECT_NEAR(ink.top, 31 - ink.bottom, 1);
    }
}

TEST(TensorFile, TruncatedFileIsRefused) {
    auto dir = TempDir("truncated");
    auto path = (dir / "t.bin").string();
    {
        TensorFileWriter writer(path, {"a"});
        writer.Write(TensorRecord{});
        writer.Close();
    }
    EXPECT_EQ(ReadTensorFile(path).records.size(), 1u);
    // A record is longer than 10 bytes, so the cut falls inside the only record while the header
    // and its count stay whole.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
    EXPECT_THROW(ReadTensorFile(path), TensorFileError);
    // Replaces the file by eight bytes that differ from the accepted magic in the last character
    // and have no header after them.
    WriteFile(path, "TZDOODL2");
    EXPECT_THROW(ReadTensorFile(path), TensorFileError);
}

}  // namespace
}  // namespace doodle
