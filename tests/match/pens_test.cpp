// The pens catalogue against what the back end sells, and pen descriptions turned into the own
// canvas's tool and colour or a rival line's colours.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "drawing/DrawingManager.h"
#include "drawing/Line.h"
#include "drawing/UILineRenderer.h"
#include "engine/ui/graphic.h"
#include "tests/match/match_fixture.h"

namespace {

using namespace match_test;

Kavlo::Models::PenModel Pen(int type, int color) {
  Kavlo::Models::PenModel pen;
  pen.type = type;
  pen.color = color;
  return pen;
}

class PenSettings : public MatchFixture {
 protected:
  // A canvas the pens can select on (no board: only the selection is looked at).
  drawing::DrawingManager& Canvas() {
    engine::Node& node = scene->create_node("DrawingManager");
    node.set_active(false);
    auto& manager = node.add_component<drawing::DrawingManager>();
    engine::Node& cursor = canvas->create_child("Cursor");
    cursor.add_component<engine::ui::RectTransform>();
    cursor.add_component<engine::ui::Image>();
    manager.cursor = &cursor;
    manager.drawingCanvas = canvas;
    return manager;
  }
};

TEST_F(PenSettings, EveryPenTheShopSellsHasItsKindAndColourInTheCatalogue) {
  std::ifstream file(std::string(TRAMZO_SOURCE_DIR) + "/server/db/seed/catalogue.json");
  ASSERT_TRUE(file) << "the back end's seed catalogue";
  const auto seed = nlohmann::json::parse(file);
  const PensCatalog* catalogue = Pens().Catalog();
  ASSERT_NE(catalogue, nullptr);
  std::set<std::pair<int, int>> sold;
  for (const auto& product : seed.at("products")) {
    if (product.at("kind") != "pen") continue;
    const int type = product.at("type"), color = product.at("color");
    sold.insert({type, color});
    ASSERT_LT(type, static_cast<int>(catalogue->pens.size())) << product.at("name");
    // The shop names a pen by its kind, then its colour ("مداد سیاه").
    EXPECT_EQ(product.at("title").get<std::string>().rfind(catalogue->pens[type].name + " ", 0), 0u) << product.at("name");
    EXPECT_NE(Pens().Swatch(type, color), nullptr) << product.at("name");
    EXPECT_NE(Pens().Swatch(type, color)->sprite, nullptr) << product.at("name");
  }
  // And the catalogue holds nothing the shop does not sell.
  std::size_t swatches = 0;
  for (const auto& kind : catalogue->pens) swatches += kind.tool->contents.size();
  EXPECT_EQ(swatches, sold.size());
}

TEST_F(PenSettings, TheOwnCanvasTakesTheKindsToolAndColourFallingBackToTheFirst) {
  drawing::DrawingManager& manager = Canvas();
  PensController& pens = Pens();
  pens.drawingManager = &manager;
  struct Case {
    int type, color;
    int expectedType, expectedColor;
  };
  const Case cases[] = {{3, 2, 3, 2}, {5, 0, 5, 0}, {9, 2, 0, 2}, {-1, 1, 0, 1}, {2, 7, 2, 0}, {12, 12, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.color));
    pens.SetPenProperties(Pen(c.type, c.color));
    drawing::ToolContent* expected = pens.Swatch(c.expectedType, c.expectedColor);
    EXPECT_EQ(manager.currentTool, pens.Catalog()->pens[c.expectedType].tool);
    EXPECT_EQ(manager.currentToolContent, expected);
    EXPECT_EQ(manager.cursor->get_component<engine::ui::Image>()->sprite, expected->sprite);
  }
}

TEST_F(PenSettings, ARivalLineTakesTheSwatchsColoursAndAnUnknownPenIsAnError) {
  PensController& pens = Pens();
  engine::Node& node = engine::instantiate_prefab("Game/RivalLine", canvas);
  h_.step_frames();
  auto* line = node.get_component<drawing::Line>();
  // The neon marker's colours run along the stroke.
  pens.SetLineProperties(*line, Pen(4, 1));
  const drawing::Gradient& gradient = line->lineRenderer->colorGradient;
  EXPECT_EQ(gradient.FirstColor(), *engine::Color::parse("#00e5ff"));
  EXPECT_EQ(gradient.Evaluate(1), *engine::Color::parse("#2979ff"));
  // A textured kind gives the line its picture.
  pens.SetLineProperties(*line, Pen(0, 0));
  EXPECT_NE(line->material, nullptr);
  EXPECT_THROW(pens.SetLineProperties(*line, Pen(6, 0)), std::out_of_range);
  EXPECT_THROW(pens.SetLineProperties(*line, Pen(1, 4)), std::out_of_range);
  EXPECT_THROW(pens.SetLineProperties(*line, Pen(1, -1)), std::out_of_range);
}

}  // namespace
