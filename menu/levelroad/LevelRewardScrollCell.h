#pragma once
// One cell of the level road: the level's badge, what the level unlocks (room, avatar items,
// pens) with a lock over each while the player is below it, and on the next level's cell the
// progress bar of the experience inside the current level.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particles.h"
#include "menu/levelroad/RewardData.h"

namespace Controllers::Scrollers {

class LevelRewardsScrollerListView;

class LevelRewardScrollCell : public engine::ui::CellView {
 public:
  static constexpr float kFillDelay = 1.5f, kFillDuration = 1, kSettle = 2.5f;
  static constexpr const char* ReachedBadge = "067FD0";
  static constexpr const char* UnreachedNumber = "002043";
  enum Reward { Room = 0, Avatars = 1, Pens = 2 };

  // [Room] the room picture (its first text child is the name), [Avatars] an avatar view,
  // [Pens] a pen picture; each sits in a row whose other children are copies made per item.
  std::vector<engine::ui::Image*> rewardObgs;
  // Over each reward, in the same order.
  std::vector<engine::Node*> locks;
  // The level number; its parent's graphic is the badge.
  engine::ui::Text* levelText = nullptr;
  // A filled image (fill amount = value / maximum) and its "value/maximum" text, whose parent
  // is the progress panel.
  engine::ui::Image* slider = nullptr;
  engine::ui::Text* xpText = nullptr;
  engine::Node* levelRewards = nullptr;
  // Bursts from the bar as experience arrives, one particle a point up to MostParticles.
  engine::ui::UiParticleSystem* XPParticle = nullptr;
  static constexpr std::int32_t MostParticles = 30;

  // Fills this recycled cell for the road's data index `index`.
  void SetData(LevelRewardsScrollerListView& scrollerList, int index);
  // Shows the player's progress: `xp` of `next_xp`.
  void SetSliderValue();
  // Fills the bar by `xp`, as experience arrives from the top bar.
  engine::Routine ChangeXp(std::int32_t xp);

  float SliderValue() const { return _value; }
  float SliderMaximum() const { return _maximum; }
  std::int32_t Level() const { return _level; }

  static void reflect(engine::Reflection<LevelRewardScrollCell>& r);

 private:
  void SetCellData(const RewardData& data);
  void ShowValue(float value);
  void ShowReached(bool reached);
  void ShowProgressPanel(bool shown);
  // The row holding reward `which` (copies go beside the first) and its section.
  engine::Node* Row(Reward which) const;
  engine::Node* Section(Reward which) const;
  void RemoveCopies(Reward which);
  // The image for item `i` of reward `which`: the first, or a new copy of it in the same row.
  engine::ui::Image* ItemImage(Reward which, std::size_t i);
  void ShowLock(Reward which, bool locked);

  LevelRewardsScrollerListView* _scrollerList = nullptr;
  std::int32_t _level = 0;
  float _value = 0;
  float _maximum = 100;
};

}  // namespace Controllers::Scrollers
