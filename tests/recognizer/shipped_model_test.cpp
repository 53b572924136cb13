// Guards the shipped recognizer against a broken export or mismatched label lists: the model
// loads through the game's inference runtime, scores exactly one class per label line, and a few
// hand-made drawings of very different shapes, replayed through the game's AI board and
// recognition input, come out as the expected class.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "drawing/LabelList.h"
#include "platform/inference/model.h"
#include "tools/doodle/Replay.h"

namespace {

const std::string kModelDir = std::string(TRAMZO_RESOURCE_DIR) + "/Common/AIModel/";

std::string ReadText(const std::string& name) {
    std::ifstream in(kModelDir + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << kModelDir + name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ReadLabels(const std::string& name) { return drawing::SplitLabels(ReadText(name)); }

class ShippedModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        model = new platform::inference::Model(platform::inference::Model::load(kModelDir + "model.onnx"));
    }
    static void TearDownTestSuite() {
        delete model;
        model = nullptr;
    }
    static platform::inference::Model* model;
};
platform::inference::Model* ShippedModel::model = nullptr;

TEST_F(ShippedModel, ScoresOneClassPerLabelLineOfBothLists) {
    auto english = ReadLabels("EnglishLabels.txt");
    auto persian = ReadLabels("PersianLabels.txt");
    platform::inference::Tensor blank({1, 32, 32, 1});
    auto scores = model->run(blank);
    EXPECT_EQ(scores.length(), english.size());
    EXPECT_EQ(scores.length(), persian.size());
    // Every line is a real, distinct word: an empty entry (a stray trailing CR LF) or a repeated
    // word would be offered to players.
    EXPECT_EQ(std::set<std::string>(english.begin(), english.end()).size(), english.size());
    EXPECT_EQ(std::set<std::string>(persian.begin(), persian.end()).size(), persian.size());
    for (size_t i = 0; i < persian.size(); ++i) {
        EXPECT_FALSE(english[i].empty()) << "English line " << i + 1;
        EXPECT_FALSE(persian[i].empty()) << "Persian line " << i + 1;
    }
}

doodle::DatasetStroke Polyline(std::initializer_list<std::pair<float, float>> points) {
    doodle::DatasetStroke stroke;
    for (auto [x, y] : points) stroke.push_back({x, y});
    return stroke;
}

doodle::DatasetStroke Circle() {
    doodle::DatasetStroke stroke;
    for (int i = 0; i <= 40; ++i) {
        float a = 2 * std::numbers::pi_v<float> * i / 40;
        stroke.push_back({127.5f + 127.5f * std::cos(a), 127.5f + 127.5f * std::sin(a)});
    }
    return stroke;
}

std::string TopClass(platform::inference::Model& model, const doodle::DatasetDrawing& drawing,
                     const std::vector<std::string>& labels) {
    auto input = doodle::BuildInput(drawing, 0, {}, 0, 0, 0);
    if (!input) return "(refused by the recognition input)";
    auto order = model.run(input->tensor).arg_sort_ascending();
    return labels.at(static_cast<size_t>(order.back()));
}

TEST_F(ShippedModel, TellsVeryDifferentHandMadeDrawingsApart) {
    auto labels = ReadLabels("EnglishLabels.txt");
    struct Case {
        std::string expected;
        std::vector<doodle::DatasetStroke> strokes;
    };
    // Dataset coordinates: 0-255, y downwards.
    const std::vector<Case> cases = {
        {"circle", {Circle()}},
        {"line", {Polyline({{0, 128}, {255, 120}})}},
        {"triangle", {Polyline({{128, 0}, {255, 220}, {0, 220}, {128, 0}})}},
        {"zigzag", {Polyline({{0, 80}, {50, 170}, {100, 80}, {150, 170}, {200, 80}, {255, 170}})}},
        {"square", {Polyline({{10, 10}, {245, 10}, {245, 245}, {10, 245}, {10, 10}})}},
    };
    for (const auto& c : cases) {
        doodle::DatasetDrawing drawing{"0", c.strokes};
        EXPECT_EQ(TopClass(*model, drawing, labels), c.expected);
    }
}

// The room server deals words by class index; a list written for another label order would
// offer players words the network never names.
TEST(ShippedWords, DealableAndTutorialWordsAgreeWithTheLabelLists) {
    auto english = ReadLabels("EnglishLabels.txt");
    auto persian = ReadLabels("PersianLabels.txt");
    auto words = nlohmann::json::parse(ReadText("Words.json"));
    std::set<int> dealable;
    for (const auto& entry : words.at("dealable")) {
        int index = entry.at("index").get<int>();
        ASSERT_GE(index, 0);
        ASSERT_LT(static_cast<size_t>(index), english.size());
        EXPECT_EQ(entry.at("english").get<std::string>(), english[index]);
        EXPECT_EQ(entry.at("persian").get<std::string>(), persian[index]);
        EXPECT_GE(entry.at("top3").get<double>(), 0.80) << english[index];
        EXPECT_TRUE(dealable.insert(index).second) << "listed twice: " << english[index];
    }
    EXPECT_GE(dealable.size(), 100u);
    auto tutorial = words.at("tutorialWordIndexes").get<std::vector<int>>();
    ASSERT_EQ(tutorial.size(), 6u);
    EXPECT_EQ(std::set<int>(tutorial.begin(), tutorial.end()).size(), 6u);
    for (int index : tutorial) EXPECT_TRUE(dealable.count(index)) << "tutorial class " << index << " is not dealable";
}

}  // namespace
