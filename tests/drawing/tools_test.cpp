// The stamp and fill tools on the canvas: where a stamp lands and how it looks, which part a
// fill colours and what it records, and the sound each plays.
#include "tests/drawing/canvas_fixture.h"

#include "app/sound/SoundEffectsController.h"
#include "drawing/History.h"
#include "drawing/ShapePart.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_components.h"

namespace drawing_test {
namespace {

class ToolsFixture : public CanvasFixture {
protected:
    void BuildWith(drawing::ToolFeature feature, bool history = false) {
        engine::ui::register_ui_components();
        h_.scene().create_node("Sound Effects").add_component<Project::Common::Scripts::SoundEffectsController>();
        Build(false, 1, history);
        pen->feature = feature;
        auto& ink = *pen->contents[0]->get_component<drawing::ToolContent>();
        ink.gradientColor = drawing::Gradient::Solid(engine::Color{0.9f, 0.2f, 0.1f, 1});
        ink.sprite = engine::Resources::instance().load<engine::ui::Sprite>("UI/Icons/pen");
        manager->stampTemplate = engine::Prefab::parse(
            R"({"name": "Stamp", "rect": [0, 0, 80, 80], "components": [{"type": "Image"}]})", "stamp template");
    }
    void UseSound(const char* clip) {
        pen->audioClip = engine::Resources::instance().load<engine::audio::AudioClip>(clip);
    }
    // A colourable part of the page: a square of the board centred at (x, y).
    drawing::ShapePart& AddPart(const std::string& name, float x, float y, int order) {
        engine::Node& parts = *pages[0]->find("Parts");
        if (!parts.get_component<engine::ui::RectTransform>()) parts.add_component<engine::ui::RectTransform>().stretch();
        engine::Node& node = parts.create_child(name);
        node.add_component<engine::ui::RectTransform>().place({0.5f, 0.5f}, {200, 200}, {x, y + kBoardY});
        auto& image = node.add_component<engine::ui::Image>();
        auto& part = node.add_component<drawing::ShapePart>();
        part.spriteRenderer = &image;
        part.initialSortingOrder = order;
        part.sortingOrder = order;
        h_.step_frames();
        return part;
    }
    void Tap(float x, float y) {
        events->EnableGameManager();
        Press(x, y);
        Release(x, y);
    }
};

TEST_F(ToolsFixture, AStampLandsWhereTheFingerIsInTheContentsPictureAndColour) {
    BuildWith(drawing::ToolFeature::Stamp);
    UseSound("Sounds/Effects/stamp");
    const int before = h_.audio().one_shots_played();
    Tap(120, -60);
    const auto stamps = StrokeNodes();
    ASSERT_EQ(stamps.size(), 1u);
    engine::Node& stamp = *stamps[0];
    EXPECT_EQ(stamp.name(), "Stamp");
    const engine::Vec2 at = stamp.get_component<engine::ui::RectTransform>()->anchored_position();
    EXPECT_NEAR(at.x, 120, 1e-3f);
    EXPECT_NEAR(at.y, -60, 1e-3f);
    const float turn = stamp.transform().local_rotation();
    EXPECT_GE(turn, -15);
    EXPECT_LE(turn, 14);
    EXPECT_EQ(turn, std::round(turn));
    auto* picture = stamp.get_component<engine::ui::Image>();
    EXPECT_EQ(picture->sprite, manager->currentToolContent->sprite);
    EXPECT_EQ(picture->color, (engine::Color{0.9f, 0.2f, 0.1f, 1}));
    EXPECT_EQ(Contents().currentSortingOrder, 1);
    EXPECT_EQ(h_.audio().one_shots_played() - before, 1);
    EXPECT_EQ(finished, 0);  // a stamp is no stroke
    EXPECT_TRUE(points.empty());

    // Without a sound the stamp is silent.
    pen->audioClip.reset();
    Tap(-40, 10);
    EXPECT_EQ(StrokeNodes().size(), 2u);
    EXPECT_EQ(h_.audio().one_shots_played() - before, 1);
}

TEST_F(ToolsFixture, AFillColoursTheTopmostPartUnderTheFingerAndRecordsIt) {
    BuildWith(drawing::ToolFeature::Fill, /*history=*/true);
    UseSound("Sounds/Effects/fill");
    drawing::ShapePart& lower = AddPart("Sky", 0, 0, 1);
    drawing::ShapePart& upper = AddPart("Sun", 50, 50, 2);
    const int before = h_.audio().one_shots_played();
    const engine::Color red{0.9f, 0.2f, 0.1f, 1};

    Tap(60, 60);  // both parts lie here: the upper one takes the colour
    EXPECT_EQ(upper.targetColor, red);
    EXPECT_EQ(lower.targetColor, engine::Color::white());
    EXPECT_EQ(Contents().shapePartsColors.at("Sun").FirstColor(), red);
    EXPECT_EQ(upper.sortingOrder, 1);  // above the page's pieces: currentSortingOrder + 1
    EXPECT_EQ(Contents().shapePartsSortingOrder.at("Sun"), 1);
    EXPECT_EQ(Contents().lastPartSortingOrder, 1);
    drawing::History& history = *manager->CurrentHistory();
    ASSERT_NE(history.Last(), nullptr);
    EXPECT_EQ(history.Last()->type, drawing::History::EType::Color);
    EXPECT_EQ(history.Last()->transform.get(), &upper.node());
    const auto recorded = history.pool.size();
    EXPECT_EQ(h_.audio().one_shots_played() - before, 1);

    // The same colour on the same part again changes and records nothing (the sound still plays).
    Tap(60, 60);
    EXPECT_EQ(history.pool.size(), recorded);
    EXPECT_EQ(h_.audio().one_shots_played() - before, 2);

    // Off every part nothing happens at all.
    Tap(-400, -400);
    EXPECT_EQ(history.pool.size(), recorded);
    EXPECT_EQ(h_.audio().one_shots_played() - before, 2);

    // Over the lower part only, it is the lower part's turn; the part eases to its colour.
    Tap(-60, -60);
    EXPECT_EQ(lower.targetColor, red);
    h_.step_seconds(2);
    const engine::Color shown = lower.spriteRenderer->color;
    EXPECT_NEAR(shown.r, red.r, 1e-3f);
    EXPECT_NEAR(shown.g, red.g, 1e-3f);
    EXPECT_NEAR(shown.b, red.b, 1e-3f);
}

TEST_F(ToolsFixture, CleaningThePageTurnsFilledPartsWhiteAgain) {
    BuildWith(drawing::ToolFeature::Fill);
    drawing::ShapePart& part = AddPart("Sky", 0, 0, 3);
    Tap(0, 0);
    ASSERT_NE(part.targetColor, engine::Color::white());
    manager->CleanBoard();
    h_.step_frames();
    EXPECT_EQ(part.spriteRenderer->color, engine::Color::white());
    EXPECT_EQ(Contents().shapePartsColors.at("Sky").FirstColor(), engine::Color::white());
    EXPECT_EQ(Contents().shapePartsSortingOrder.at("Sky"), 3);
}

}  // namespace
}  // namespace drawing_test
