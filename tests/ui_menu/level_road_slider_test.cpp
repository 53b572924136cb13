// The level road's slider driver on cells named by their level, and the drag flag of the
// scroll view the road's list sits in.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "engine/testing/harness_fixture.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "menu/levelroad/LevelRewardScrollCell.h"
#include "tests/backend/test_folder.h"
#include "ui/menu/MyScrollView.h"
#include "ui/menu/SliderHandler.h"

namespace {

using Controllers::Scrollers::LevelRewardScrollCell;
using Kavlo::Controllers::SliderHandler;
using Project::Common::Controllers::DataManager;

// The top bar's side: waits for the slider, then notes that it is done.
engine::Routine RunIncreaseXp(SliderHandler* slider, std::int32_t xp, bool* finished) {
  // Control comes back here when the slider has finished its whole sequence, so the flag set
  // afterwards lets a test see from outside whether it is still running. The pointer must stay
  // valid until then.
  co_await slider->IncreaseXp(xp);
  *finished = true;
}

class LevelRoadSlider : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    // The path is changed before the old session is dropped, so the session made by the next call
    // belongs to this test's own empty folder.
    Kavlo::Helpers::GameData::path = tramzo::testing::freshTestFolder() / "data.xml";
    DataManager::Forget();
    auto& user = DataManager::gameData().user;
    // At level 7 with 40 of 100 points, progress belongs on the cell of level 8, the level being
    // worked towards.
    user.level = 7;
    user.xp = 40;
    user.next_xp = 100;
    road = &engine::testing::add_canvas(h_.scene(), "Road");
    slider = &road->create_child("Slider").add_component<SliderHandler>();
    // The cells on either side of level 8 are there as well, so a driver that took the player's
    // own level or one too many would be caught.
    for (int level : {9, 8, 7}) cells[level] = &cell(level);
    h_.step_frames();
  }
  void TearDown() override { DataManager::Forget(); }

  LevelRewardScrollCell& cell(int level) {
    // The driver finds a cell by its node's name, so the name comes from the driver's own CellName
    // and not from a text written here.
    engine::Node& node =
        engine::testing::add_box(*road, SliderHandler::CellName(level), {540, 300.f * level}, {900, 200});
    auto& c = node.add_component<LevelRewardScrollCell>();
    c.slider =
        engine::testing::add_box(node, "Bar", {540, 300.f * level}, {800, 40}).get_component<engine::ui::Image>();
    c.xpText =
        &engine::testing::add_box(node, "Xp", {540, 300.f * level}, {200, 40}, false).add_component<engine::ui::Text>();
    return c;
  }

  engine::Node* road = nullptr;
  SliderHandler* slider = nullptr;
  std::map<int, LevelRewardScrollCell*> cells;
};

TEST_F(LevelRoadSlider, ChangeCurrentCellTakesTheNextLevelsCellAndShowsTheProgressOnIt) {
  slider->ChangeCurrentCell();
  ASSERT_EQ(slider->CurrentCell(), cells[8]);
  // 40 / 100 gives a fill of 0.4, and the same two numbers make up the label.
  EXPECT_FLOAT_EQ(cells[8]->slider->fill_amount, 0.4f);
  EXPECT_EQ(cells[8]->xpText->text(), "40/100");
  EXPECT_EQ(cells[9]->xpText->text(), "");
}

TEST_F(LevelRoadSlider, IncreaseXpFillsTheNextLevelsBarAndWaitsUntilItIsDone) {
  bool done = false;
  slider->start_routine(RunIncreaseXp(slider, 30, &done));
  // After 1.6 seconds the cell is chosen but the routine still runs; by 2.8 seconds in all it has
  // ended, with the bar at 40 + 30 = 70.
  h_.step_seconds(1.6);
  EXPECT_EQ(slider->CurrentCell(), cells[8]);
  EXPECT_FALSE(done);
  h_.step_seconds(1.2);
  EXPECT_TRUE(done);
  EXPECT_NEAR(cells[8]->SliderValue(), 70, 1e-3);
  EXPECT_EQ(cells[8]->xpText->text(), "70/100");
}

TEST_F(LevelRoadSlider, WithoutTheNextLevelsCellNothingHappens) {
  // Level 20 asks for the cell of level 21, which does not exist here, as happens when a list has
  // no cell in use for that level.
  DataManager::gameData().user.level = 20;
  slider->ChangeCurrentCell();
  EXPECT_EQ(slider->CurrentCell(), nullptr);
  bool done = false;
  slider->start_routine(RunIncreaseXp(slider, 30, &done));
  // No frame passes between the start and this check, so the routine must run to its end inside
  // start_routine; a caller waiting on it is not held up.
  EXPECT_TRUE(done);  // at once
  for (auto& [level, c] : cells) EXPECT_EQ(c->xpText->text(), "") << level;
}

using DragFlag = engine::testing::HarnessTest;

TEST_F(DragFlag, IsSetFromTheBeginToTheEndOfADragAndTheViewStillScrolls) {
  engine::Node& canvas = engine::testing::add_canvas(h_.scene(), "c");
  engine::Node& view = engine::testing::add_box(canvas, "view", {540, 960}, {800, 800});
  auto& scroll = view.add_component<Kavlo::Controllers::MyScrollView>();
  engine::Node& content = view.create_child("content");
  auto& rt = content.add_component<engine::ui::RectTransform>();
  // Anchored and pivoted at the top, the content hangs down from the view's upper edge. It is 3000
  // high in a view of 800, which leaves ample room for a scroll of 300.
  rt.anchor_min = {0, 1};
  rt.anchor_max = {1, 1};
  rt.pivot = {0.5f, 1};
  rt.size_delta = {0, 3000};
  scroll.content = &rt;
  h_.step_frames();
  EXPECT_FALSE(scroll.Dragging());
  // The pointer moves from 1200 to 900 and stays down, so the offset becomes 300 and the flag
  // remains set although the movement has stopped. The release is what clears it.
  h_.drag_and_hold({540, 1200}, {540, 900});
  EXPECT_TRUE(scroll.Dragging());
  EXPECT_NEAR(scroll.scroll_offset(), 300, 0.5);
  h_.release({540, 900});
  EXPECT_FALSE(scroll.Dragging());
}

}  // namespace
