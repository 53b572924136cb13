#pragma once
// The level road: a recycling list of the 30 levels, level 30 first, built once per page life
// from the session's pens, avatar items and room kinds.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/ui/recycling_list.h"
#include "menu/levelroad/LevelRewardScrollCell.h"
#include "menu/levelroad/RewardData.h"
#include "menu/levelroad/SliderHandler.h"

namespace Project::Game::Scripts {
class PensCatalog;
}

namespace Controllers::Scrollers {

class LevelRewardsScrollerListView : public engine::Component, public engine::ui::ListDataSource {
 public:
  static constexpr std::int32_t kLevels = 30;
  static constexpr int kCellsBeforeData = 20;
  static constexpr float kCellHeight = 500;
  static constexpr float kScrollSeconds = 1;

  // The pen catalogue template: each pen type's tool lists one swatch per colour with its picture.
  std::shared_ptr<const engine::Prefab> pensSO;
  engine::ui::RecyclingList* scroller = nullptr;
  LevelRewardScrollCell* cellTemplate = nullptr;
  Kavlo::Controllers::SliderHandler* SliderHandler = nullptr;

  const std::vector<RewardData>& RewardsData() const { return _rewardsData; }
  // The cell at data index i shows level 30 − i.
  static int IndexOfLevel(std::int32_t level) { return kLevels - level; }

  // Reloads the list and jumps to the player's level at once.
  void RenderList();
  // Glides to the cell of `level`.
  void Scroll(std::int32_t level);

  int number_of_cells(engine::ui::RecyclingList& list) override;
  float cell_size(engine::ui::RecyclingList& list, int data_index) override;
  engine::ui::CellView& cell_view(engine::ui::RecyclingList& list, int data_index, int cell_index) override;

  void on_enable() override;
  static void reflect(engine::Reflection<LevelRewardsScrollerListView>& r);

 private:
  void BuildTrack();
  std::shared_ptr<const engine::ui::Sprite> PenPicture(const Project::Game::Scripts::PensCatalog& catalog,
                                                       std::int32_t penType, std::int32_t color) const;
  void JumpTo(std::int32_t level, float seconds);

  std::vector<RewardData> _rewardsData;
  bool _built = false;
};

}  // namespace Controllers::Scrollers
