// The level road page of the real menu scene: the 30-level track built from the session's pens,
// avatar items and room kinds, its locks and badges, recycled cells, and the bar filling.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/prefab.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/ui_particles.h"
#include "menu/levelroad/LevelRewardsScrollerListView.h"
#include "menu/levelroad/SliderHandler.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/sample_rooms.h"

namespace menu_test {
namespace {

using Controllers::Scrollers::LevelRewardScrollCell;
using Controllers::Scrollers::LevelRewardsScrollerListView;
using Controllers::Scrollers::RewardData;
using Kavlo::Controllers::SliderHandler;

constexpr const char* kRoad = "Menu/Pages/RoadMap/Road";

// Three pen kinds; kind 2 has three colours.
constexpr const char* kPens = R"({ "name": "Pens",
  "components": [ {"type": "PensCatalog", "fields": {"pens": [
    {"name": "a", "tool": "A"}, {"name": "b", "tool": "B"}, {"name": "c", "tool": "C"}]}} ],
  "children": [
    { "name": "A", "components": [ {"type": "Tool", "fields": {"contents": ["A/0", "A/1"]}} ],
      "children": [ { "name": "0", "components": [ {"type": "ToolContent", "fields": {"sprite": "UI/Icons/pen"}} ] },
                    { "name": "1", "components": [ {"type": "ToolContent", "fields": {"sprite": "UI/Icons/star"}} ] } ] },
    { "name": "B", "components": [ {"type": "Tool", "fields": {"contents": ["B/0"]}} ],
      "children": [ { "name": "0", "components": [ {"type": "ToolContent", "fields": {"sprite": "UI/Icons/pen"}} ] } ] },
    { "name": "C", "components": [ {"type": "Tool", "fields": {"contents": ["C/0", "C/1", "C/2"]}} ],
      "children": [ { "name": "0", "components": [ {"type": "ToolContent", "fields": {"sprite": "UI/Icons/pen"}} ] },
                    { "name": "1", "components": [ {"type": "ToolContent", "fields": {"sprite": "UI/Icons/pen"}} ] },
                    { "name": "2", "components": [ {"type": "ToolContent", "fields": {"sprite": "UI/Icons/gift"}} ] } ] } ] })";

Kavlo::Models::ProductModel Pen(int level, int penType, int color) {
  Kavlo::Models::ProductModel pen;
  pen.level = level;
  pen.penType = penType;
  pen.color = color;
  return pen;
}

Kavlo::Models::ProductModel Avatar(int level, std::string image) {
  Kavlo::Models::ProductModel avatar;
  avatar.level = level;
  avatar.image = std::move(image);
  return avatar;
}

// Wraps the awaited call in a routine of its own, which is the form start_routine takes.
engine::Routine RunIncreaseXp(SliderHandler* slider, std::int32_t xp) { co_await slider->IncreaseXp(xp); }

class LevelRoad : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    auto& game = DataManager::gameData();
    auto& user = game.user;
    user.level = 7;
    user.xp = 40;
    user.next_xp = 100;
    // Level 0 is a starting pen; 99 lies past the road; (9, 0) has no such pen kind.
    game.pencils = {Pen(0, 0, 0), Pen(3, 0, 1), Pen(3, 1, 0), Pen(8, 2, 2), Pen(99, 0, 0), Pen(12, 9, 0)};
    // Three avatars at level 5 against one at level 6 let the test of reused cells see whether
    // surplus pictures are left behind.
    game.avatars = {Avatar(5, ""), Avatar(5, ""), Avatar(5, ""), Avatar(6, "")};
    game.Rooms = SampleRooms();
  }

  void open_road() {
    load_menu();
    // The order matters: the road exists once the scene is loaded, and it must have the test's
    // pens before the page opens and builds its track from them.
    road().pensSO = engine::Prefab::parse(kPens, "test pens");
    component<MorvaneEssentials::UiNavigationManager::PageController>("Menu/Pages/RoadMap").Load();
    h_.step_seconds(kPageAnimation);
  }
  LevelRewardsScrollerListView& road() { return component<LevelRewardsScrollerListView>(kRoad); }
  engine::ui::RecyclingList& list() { return component<engine::ui::RecyclingList>(kRoad); }
  // at() throws for a level outside the track, so a wrong level fails the test instead of reading
  // past the end.
  const RewardData& data(int level) { return road().RewardsData().at(LevelRewardsScrollerListView::IndexOfLevel(level)); }
  // The cell in use for `level`, scrolled to first.
  LevelRewardScrollCell& cell(int level) {
    // The list keeps cells for the visible part alone, so the level is scrolled to the middle and
    // given two frames to get its cell. A reference from an earlier call may belong to another
    // level after a later one, because cells are recycled.
    list().jump_to_data_index(LevelRewardsScrollerListView::IndexOfLevel(level), 0.5f);
    h_.step_frames(2);
    auto* view = list().cell_view_at(LevelRewardsScrollerListView::IndexOfLevel(level));
    if (!view) throw std::runtime_error("no cell for level " + std::to_string(level));
    return static_cast<LevelRewardScrollCell&>(*view);
  }
  // Looks at each child's own flag and ignores hidden ancestors, unlike shownNode, which needs the
  // whole chain above the node to be active.
  static std::size_t shownChildren(engine::Node& row) {
    std::size_t n = 0;
    for (engine::Node* child : row.children()) n += child->active_self();
    return n;
  }
  bool shownNode(engine::Node* n) { return n && n->active_in_hierarchy(); }
};

TEST_F(LevelRoad, TheTrackHasThirtyLevelsTopFirstWithEachLevelsRewards) {
  open_road();
  const auto& track = road().RewardsData();
  // The highest level comes first, so level 30 has index 0 and level 1 has index 29; IndexOfLevel
  // hides this reversal from the tests.
  ASSERT_EQ(track.size(), 30u);
  EXPECT_EQ(track.front().Level, 30);
  EXPECT_EQ(track.back().Level, 1);
  EXPECT_EQ(data(3).PenSprite.size(), 2u);
  EXPECT_EQ(data(8).PenSprite.size(), 1u);
  // Level 0 and level 99 pens have no cell; an unknown pen kind has no picture.
  std::size_t pens = 0;
  for (const auto& level : track) pens += level.PenSprite.size();
  // Of the six pens, two at level 3 and one at level 8 remain. Levels 0 and 99 lie off the track,
  // and the pen at level 12 asks for kind 9 where the catalog has three.
  EXPECT_EQ(pens, 3u);
  EXPECT_TRUE(data(12).PenSprite.empty());
  ASSERT_TRUE(data(5).Avatar.has_value());
  EXPECT_EQ(data(5).Avatar->size(), 3u);
  // A level without avatars holds no list at all, which is different from holding an empty one.
  EXPECT_FALSE(data(4).Avatar.has_value());
  EXPECT_EQ(data(10).RoomName.value_or(""), "اتاق استادها");
  EXPECT_EQ(data(1).RoomName.value_or(""), "اتاق تازه‌کارها");  // the hidden level-1 room is left out
  EXPECT_FALSE(data(2).RoomName.has_value());
}

TEST_F(LevelRoad, ALevelWithoutRewardsShowsNoRewardsArea) {
  open_road();
  // Level 4 has no pen, avatar or room in the sample data, so the whole area goes and not just its
  // parts.
  EXPECT_FALSE(shownNode(cell(4).levelRewards));
  LevelRewardScrollCell& withPens = cell(3);
  EXPECT_TRUE(shownNode(withPens.levelRewards));
  EXPECT_FALSE(shownNode(&withPens.rewardObgs[LevelRewardScrollCell::Room]->node()));
  EXPECT_FALSE(shownNode(&withPens.rewardObgs[LevelRewardScrollCell::Avatars]->node()));
  // The pens of kinds 0 and 1 both belong to level 3, so their row shows two entries.
  EXPECT_EQ(shownChildren(*withPens.rewardObgs[LevelRewardScrollCell::Pens]->node().parent()), 2u);
}

TEST_F(LevelRoad, AReusedCellKeepsOnlyItsNewLevelsAvatars) {
  open_road();
  LevelRewardScrollCell& view = cell(5);
  engine::Node& row = *view.rewardObgs[LevelRewardScrollCell::Avatars]->node().parent();
  EXPECT_EQ(shownChildren(row), 3u);
  // Gives the same cell another level directly, as the list does when it recycles one, without
  // relying on which cell scrolling would pick.
  view.SetData(road(), LevelRewardsScrollerListView::IndexOfLevel(6));
  // Surplus entries must be hidden at once, so they are not seen for a frame, but they leave the
  // row with the next frame. That is why the shown children are counted first and all children
  // after the step.
  EXPECT_EQ(shownChildren(row), 1u);
  h_.step_frames();
  EXPECT_EQ(row.children().size(), 1u);
}

TEST_F(LevelRoad, ALevelSevenPlayerSeesLocksAboveSevenAndTheBarOnLevelEight) {
  open_road();
  struct Case {
    int level;
    bool locked;
  };
  for (const Case& c : {Case{3, false}, Case{5, false}, Case{1, false}, Case{8, true}, Case{10, true}}) {
    LevelRewardScrollCell& view = cell(c.level);
    // Lock i belongs to reward i. Rewards whose row is hidden at this level are passed over, since
    // their lock cannot be seen.
    for (std::size_t i = 0; i < view.locks.size(); ++i)
      if (view.rewardObgs[i]->node().parent()->active_in_hierarchy())
        EXPECT_EQ(view.locks[i]->active_self(), c.locked) << "level " << c.level << " lock " << i;
    const engine::Color badge = view.levelText->node().parent()->get_component<engine::ui::Graphic>()->color;
    EXPECT_EQ(badge, c.locked ? engine::Color::white() : engine::Color::rgb(0x067FD0)) << c.level;
    EXPECT_EQ(view.levelText->color, c.locked ? engine::Color::rgb(0x002043) : engine::Color::white()) << c.level;
    // The node carries its level in its name, which is how the slider driver looks cells up.
    EXPECT_EQ(view.node().name(), "Cell " + std::to_string(c.level));
  }
  LevelRewardScrollCell& next = cell(8);
  EXPECT_TRUE(next.xpText->node().parent()->active_in_hierarchy());
  EXPECT_EQ(next.xpText->text(), "40/100");
  // Looking at level 9 scrolls the list, so the next check fetches the cell of level 8 anew and
  // does not use `next` again.
  EXPECT_FALSE(cell(9).xpText->node().parent()->active_in_hierarchy());
  EXPECT_EQ(component<SliderHandler>("Menu/Pages/RoadMap").CurrentCell(), &cell(8));
}

TEST_F(LevelRoad, OpeningTheRoadCentresThePlayersLevel) {
  open_road();
  // Index 30 - 7 = 23 has to lie within the range of cells in use and have a cell, without the
  // test having scrolled there itself.
  const int index = LevelRewardsScrollerListView::IndexOfLevel(7);
  EXPECT_LE(list().start_data_index(), index);
  EXPECT_GE(list().end_data_index(), index);
  EXPECT_NE(list().cell_view_at(index), nullptr);
}

TEST_F(LevelRoad, ExperienceThatFillsTheLevelOpensItsCellAndScrollsOn) {
  // 70 + 30 reaches the 100 needed, so the level fills exactly. The value is set before the page
  // opens, so the road is built with it.
  DataManager::gameData().user.xp = 70;
  open_road();
  auto& slider = component<SliderHandler>("Menu/Pages/RoadMap");
  // This takes the cell of level 7, and the call is made for its scrolling: the road starts from
  // the player's level before the experience arrives.
  LevelRewardScrollCell& eight = cell(7);  // the road sits at the player's level
  (void)eight;
  slider.start_routine(RunIncreaseXp(&slider, 30));
  // Long enough for the bar to fill, the cell to open and the list to scroll on.
  h_.step_seconds(4.2);
  LevelRewardScrollCell* filled = slider.CurrentCell();
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->Level(), 8);
  EXPECT_FLOAT_EQ(filled->SliderValue(), 100);
  // Opening takes away every lock of the cell, gives the badge the colour of a reached level and
  // hides the points label, all while the session still says level 7.
  for (engine::Node* lock : filled->locks) EXPECT_FALSE(lock->active_self());
  EXPECT_EQ(filled->levelText->node().parent()->get_component<engine::ui::Graphic>()->color,
            engine::Color::rgb(0x067FD0));
  EXPECT_FALSE(filled->xpText->node().parent()->active_self());
  EXPECT_EQ(DataManager::gameData().user.level, 7);  // the top bar moves the level, not the road
}

TEST_F(LevelRoad, ExperienceArrivesWithAStarAPointUpToThirtyThatFlyToTheBadge) {
  open_road();
  auto& slider = component<SliderHandler>("Menu/Pages/RoadMap");
  LevelRewardScrollCell& next = cell(8);
  ASSERT_NE(next.XPParticle, nullptr);
  int arrived = 0;
  // Counts the stars that reach the badge, as opposed to those sent out, so a star lost on the way
  // would show in the total.
  next.XPParticle->particle_arrived.connect([&](engine::ui::UiParticleSystem&) { ++arrived; });
  // One star for each point up to 30: 10 points send 10 stars, while 45 points are cut to 30
  // although the bar still gains all 45.
  for (const auto& [xp, stars] : {std::pair{10, 10}, std::pair{45, 30}}) {
    arrived = 0;
    slider.start_routine(RunIncreaseXp(&slider, xp));
    h_.step_frames(3);
    EXPECT_EQ(next.XPParticle->max_particles, stars) << xp;
    EXPECT_GT(next.XPParticle->particle_count(), 0) << xp;
    h_.step_seconds(1.4);
    // At about 1.4 seconds the stars are still on their way and the bar shows its starting value
    // of 40.
    EXPECT_FLOAT_EQ(next.SliderValue(), 40) << xp;  // the bar waits for the stars
    h_.step_seconds(1.5);
    EXPECT_EQ(arrived, stars) << xp;
    // The session's own points are not changed by the road, so the second round starts from 40
    // again: the bar ends at 50 in the first and at 85 in the second.
    EXPECT_FLOAT_EQ(next.SliderValue(), static_cast<float>(40 + xp)) << xp;
  }
}

}  // namespace
}  // namespace menu_test
