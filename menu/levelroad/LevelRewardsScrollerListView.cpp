/*
 * Turns the session's pens, avatars and rooms into one reward record per level and serves them to
 * the recycling list as its data source. The first enable groups the items by level, stores the
 * records from the highest level down and loads the list; later enables only move back to the
 * player's level. Cells read the records through RewardsData by data index, so the storing order
 * and IndexOfLevel have to agree.
 */
#include "menu/levelroad/LevelRewardsScrollerListView.h"

#include <algorithm>
#include <map>

#include "backend/session/DataManager.h"
#include "drawing/Tool.h"
#include "drawing/ToolContent.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "match/PensCatalog.h"

namespace Controllers::Scrollers {

using Project::Common::Controllers::DataManager;
using Project::Game::Scripts::PensCatalog;

void LevelRewardsScrollerListView::reflect(engine::Reflection<LevelRewardsScrollerListView>& r) {
  r.field("pensSO", &LevelRewardsScrollerListView::pensSO)
      .field("scroller", &LevelRewardsScrollerListView::scroller)
      .field("cellTemplate", &LevelRewardsScrollerListView::cellTemplate)
      .field("SliderHandler", &LevelRewardsScrollerListView::SliderHandler);
}

void LevelRewardsScrollerListView::on_enable() {
  if (!_built) {
    BuildTrack();
    return;
  }
  // Zero seconds makes this a jump without a glide. The records are not rebuilt, so session items
  // that changed since the build do not appear.
  JumpTo(DataManager::gameData().user.level, 0);
}

std::shared_ptr<const engine::ui::Sprite> LevelRewardsScrollerListView::PenPicture(const PensCatalog& catalog,
                                                                                     std::int32_t penType,
                                                                                     std::int32_t color) const {
  return catalog.Picture(penType, color);
}

void LevelRewardsScrollerListView::BuildTrack() {
  // Set before the work starts, so a build that ends in an exception is not tried again on the
  // next enable.
  _built = true;
  const auto& game = DataManager::gameData();

  std::map<std::int32_t, std::vector<std::shared_ptr<const engine::ui::Sprite>>> pens;
  for (std::int32_t level = 1; level <= kLevels; ++level) pens[level];
  engine::Node* catalogNode = nullptr;
  try {
    // The catalogue lives hidden under the road for the page's life.
    if (pensSO) catalogNode = &pensSO->instantiate(&node());
  } catch (const engine::PrefabError& error) {
    // A broken catalogue costs the road its pen pictures, not the road.
    engine::Log::exception(error, "the level road's pen catalogue");
  }
  if (catalogNode) {
    catalogNode->set_active(false);
    if (const auto* catalog = catalogNode->get_component<PensCatalog>()) {
      for (const auto& pen : game.pencils) {
        // Level 0 pens are the starting pens; a level past the road has no cell to show it on.
        if (pen.level < 1 || pen.level > kLevels) continue;
        // A pen without a picture in the catalogue is left out, and a level with only such pens
        // counts as having none.
        if (auto picture = PenPicture(*catalog, pen.penType, pen.color)) pens[pen.level].push_back(std::move(picture));
      }
    } else {
      engine::Log::error("pensSO is not a pen catalogue");
    }
  }

  std::map<std::int32_t, std::vector<std::string>> avatars;
  // An avatar without an image still takes a place as an empty text, so its level counts as having
  // avatar rewards.
  for (const auto& avatar : game.avatars) avatars[avatar.level].push_back(avatar.image.value_or(""));

  // The pointers refer to the session's rooms and are used only within this function, where the
  // needed texts are copied out.
  std::map<std::int32_t, const Kavlo::Models::RoomModel*> rooms;
  for (const auto& room : game.Rooms)
    if (!room.Hidden) rooms.emplace(room.UnlockLevel, &room);  // the first room of a level stays

  _rewardsData.clear();
  // Counting down puts level 30 at index 0 and level 7 at index 23, as IndexOfLevel expects.
  for (std::int32_t level = kLevels; level >= 1; --level) {
    RewardData data;
    data.Level = level;
    data.PenSprite = pens[level];
    // Left unset when the level has no avatars, since HasRewards and the cell test for presence
    // and not for size.
    if (auto it = avatars.find(level); it != avatars.end()) data.Avatar = it->second;
    if (auto it = rooms.find(level); it != rooms.end()) {
      data.RoomImage = it->second->Image.value_or("");
      data.RoomName = it->second->RoomName.value_or("");
    }
    _rewardsData.push_back(std::move(data));
  }

  // The source goes in before RenderList, because the reload and the jump depend on the cell count
  // it gives.
  if (scroller) scroller->data_source = this;
  RenderList();
}

void LevelRewardsScrollerListView::RenderList() {
  if (!scroller) return;
  scroller->reload_data();
  JumpTo(DataManager::gameData().user.level, 0);
}

void LevelRewardsScrollerListView::Scroll(std::int32_t level) { JumpTo(level, kScrollSeconds); }

void LevelRewardsScrollerListView::JumpTo(std::int32_t level, float seconds) {
  // An empty list has to leave here: the upper bound below would be -1, and clamp is undefined
  // when it lies under the lower one.
  if (!scroller || scroller->number_of_cells() == 0) return;
  // Levels off the road go to the nearest end: 31 gives -1 and becomes index 0, while 0 gives 30
  // and becomes index 29.
  const int index = std::clamp(IndexOfLevel(level), 0, scroller->number_of_cells() - 1);
  scroller->jump_to_data_index(index, 0.5f, 0, true, engine::Ease::OutSine, seconds);
}

int LevelRewardsScrollerListView::number_of_cells(engine::ui::RecyclingList&) {
  // SetData ignores the indexes of these placeholder cells, as there are no records behind them.
  return _rewardsData.empty() ? kCellsBeforeData : static_cast<int>(_rewardsData.size());
}

float LevelRewardsScrollerListView::cell_size(engine::ui::RecyclingList&, int) { return kCellHeight; }

engine::ui::CellView& LevelRewardsScrollerListView::cell_view(engine::ui::RecyclingList& list, int data_index, int) {
  // The cast relies on the list returning views made from cellTemplate, which is a
  // LevelRewardScrollCell.
  auto& cell = static_cast<LevelRewardScrollCell&>(list.get_cell_view(*cellTemplate));
  cell.SetData(*this, data_index);
  return cell;
}

}  // namespace Controllers::Scrollers
