// A rival's board on the shipped board and line templates: name and score, strokes started and
// fed point by point, the rival's pen or the default pen, the check mark and the opacity.
#include <gtest/gtest.h>

#include <memory>

#include "drawing/Line.h"
#include "drawing/ToolContent.h"
#include "drawing/UILineRenderer.h"
#include "engine/ui/text.h"
#include "match/RivalBoardManager.h"
#include "tests/match/match_fixture.h"

namespace {

using namespace match_test;
using drawing::Vector3;

// Each test gets its own board from the prefab and a rival with a name and score, but no manager:
// the test calls Make() once the nodes and account records it needs are in place. Strokes then go
// in through the manager and are checked on the board's own nodes, found by child index: 0 the
// name, 1 the area holding the lines, 2 the score, 3 the check mark. A change to the prefab's
// child order therefore breaks these tests.
class RivalBoard : public MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    Pens();
    board = &engine::instantiate_prefab("Game/RivalBoard", canvas);
    player = std::make_shared<Player>();
    // The pen test files the account record under this id as the text "41", so the two must change
    // together.
    player->id = 41;
    player->username = "نگار";
    player->point = 7;
  }

  // Called by the test rather than by SetUp, because what is on the board and in playersData
  // beforehand is part of several cases. A frame runs before the manager is handed over.
  std::unique_ptr<RivalBoardManager> Make() {
    auto manager = std::make_unique<RivalBoardManager>(engine::Resources::instance().load<engine::Prefab>("Game/RivalLine"),
                                                       board, player, pens);
    h_.step_frames();
    return manager;
  }
  engine::Node& Lines() { return board->child(1).child(0); }
  // Nodes already marked for destruction can still be among the children, so they are skipped;
  // that lets a test count lines straight after a clear or a new line, without running a frame.
  std::vector<engine::Node*> LineNodes() {
    std::vector<engine::Node*> out;
    for (engine::Node* child : Lines().children())
      if (!child->is_destroying()) out.push_back(child);
    return out;
  }
  std::string Text(engine::Node& node) { return node.get_component<engine::ui::Text>()->text(); }
  engine::Color SwatchColour(int type, int color) { return pens->Swatch(type, color)->color(); }
  engine::Color LineColour(engine::Node& line) { return line.get_component<drawing::UILineRenderer>()->colorGradient.FirstColor(); }

  engine::Node* board = nullptr;
  std::shared_ptr<Player> player;
};

TEST_F(RivalBoard, ShowsTheRivalsNameAndScoreAndStartsEmpty) {
  // Put under the lines container before the manager exists, so the empty list expected below
  // shows that a new manager starts from a cleared container.
  engine::Node& stray = Lines().create_child("Stray line");
  (void)stray;
  auto manager = Make();
  EXPECT_EQ(Text(board->child(0)), "نگار");
  EXPECT_EQ(Text(board->child(2).child(0)), "7");
  EXPECT_TRUE(LineNodes().empty());
  EXPECT_FALSE(board->child(3).active_self());
}

TEST_F(RivalBoard, AnEmptyLineGoesWhenTheNextStartsAndALineWithPointsStays) {
  auto manager = Make();
  manager->MakeNewLine(1);
  manager->MakeNewLine(2);  // line 1 got no point
  ASSERT_EQ(LineNodes().size(), 1u);
  manager->AddPointsToCurrentLine(2, {{0, 0, 0}, {40, 30, 0}, {80, 10, 0}});
  manager->MakeNewLine(3);
  h_.step_frames();
  const auto lines = LineNodes();
  ASSERT_EQ(lines.size(), 2u);
  // The kept line no longer takes points but still shows what it drew.
  EXPECT_EQ(lines[0]->get_component<drawing::Line>(), nullptr);
  // At least three, for the three points fed above; the renderer may hold more positions than the
  // stroke has points.
  EXPECT_GE(lines[0]->get_component<drawing::UILineRenderer>()->positionCount(), 3);
  // The new line: width 0.25, on the UI layer, at the container's origin.
  auto* line = lines[1]->get_component<drawing::Line>();
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->startWidth, 0.25f);
  EXPECT_FLOAT_EQ(line->endWidth, 0.25f);
  EXPECT_EQ(lines[1]->layer(), RivalBoardManager::kUiLayer);
  EXPECT_EQ(lines[1]->transform().local_position(), (engine::Vec2{0, 0}));
}

TEST_F(RivalBoard, PointsOfAnyLineButTheCurrentOneAreDropped) {
  auto manager = Make();
  manager->MakeNewLine(1);
  manager->AddPointsToCurrentLine(1, {{0, 0, 0}, {10, 0, 0}});
  manager->MakeNewLine(2);
  manager->AddPointsToCurrentLine(1, {{20, 0, 0}});  // late points of the old line
  manager->AddPointsToCurrentLine(2, {{5, 5, 0}});
  const auto lines = LineNodes();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]->get_component<drawing::Line>()->points(), (std::vector<Vector3>{{5, 5, 0}}));
}

TEST_F(RivalBoard, LinesTakeTheRivalsPenOrTheDefaultPen) {
  struct Case {
    const char* what;
    bool hasRecord;
    std::optional<Kavlo::Models::PenModel> pen;
    int expectedType, expectedColor;
  };
  Kavlo::Models::PenModel blueMarker;
  blueMarker.type = 2;
  blueMarker.color = 1;
  Kavlo::Models::PenModel unknown;
  unknown.type = 40;
  // Colour 1 is valid for type 2, yet the expected swatch is 0, 0: an unknown type drops the whole
  // pen, not just its type.
  unknown.color = 1;
  const std::vector<Case> cases = {
      {"the rival's own pen", true, blueMarker, 2, 1},
      {"no account record", false, std::nullopt, 0, 0},
      {"a record without a pen", true, std::nullopt, 0, 0},
      {"a pen the catalogue does not know", true, unknown, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The records are static and outlive a round, so without this the "no account record" case
    // would still find the blue marker of the case before it.
    GameManager::playersData.clear();
    if (c.hasRecord) {
      Kavlo::Models::UserModel record;
      record.pen = c.pen;
      GameManager::playersData["41"] = record;
    }
    auto manager = Make();
    manager->MakeNewLine(1);
    manager->AddPointsToCurrentLine(1, {{0, 0, 0}, {30, 30, 0}});
    const auto lines = LineNodes();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LineColour(*lines[0]), SwatchColour(c.expectedType, c.expectedColor));
    // All four cases draw on the one board made in SetUp; clearing it keeps the next round's count
    // at one line.
    manager->ClearBoard();
  }
}

TEST_F(RivalBoard, AScoreChangeShowsTheCheckMarkForOneSecond) {
  auto manager = Make();
  manager->UpdateProgress(12);
  EXPECT_EQ(Text(board->child(2).child(0)), "12");
  EXPECT_TRUE(board->child(3).active_self());
  // The two steps bracket the second: still shown at 0.9, gone by 1.1.
  h_.step_seconds(0.9);
  EXPECT_TRUE(board->child(3).active_self());
  h_.step_seconds(0.2);
  EXPECT_FALSE(board->child(3).active_self());
}

TEST_F(RivalBoard, ALostRivalIsHalfTransparentUntilItRejoins) {
  auto manager = Make();
  auto* group = board->get_component<engine::ui::CanvasGroup>();
  manager->OnPlayerLeave();
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  manager->OnPlayerRejoin();
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(RivalBoard, AfterAClearTheNextStrokesAppearOnAnEmptyBoard) {
  auto manager = Make();
  manager->MakeNewLine(1);
  manager->AddPointsToCurrentLine(1, {{0, 0, 0}, {30, 0, 0}});
  manager->MakeNewLine(2);
  manager->AddPointsToCurrentLine(2, {{0, 10, 0}, {30, 10, 0}});
  manager->ClearBoard();
  EXPECT_TRUE(LineNodes().empty());
  // Number 1 was used before the clear, so this also checks that a line number can be taken again
  // and gets only its new points.
  manager->MakeNewLine(1);
  manager->AddPointsToCurrentLine(1, {{-20, -20, 0}, {20, 20, 0}});
  ASSERT_EQ(LineNodes().size(), 1u);
  EXPECT_EQ(LineNodes()[0]->get_component<drawing::Line>()->points().size(), 2u);
}

}  // namespace
