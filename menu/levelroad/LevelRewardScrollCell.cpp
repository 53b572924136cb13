/*
 * Fills a recycled list cell with one level's rewards and runs the experience bar on the cell just
 * above the player's level. The list calls SetData, which passes the level's data to SetCellData;
 * that clears what the previous level left, shows the rewards and locks, then sets the bar.
 * SetSliderValue reads the session's experience, and ChangeXp animates a gain from there. The
 * value and maximum kept in the cell are shared by these steps, so the maximum has to be set
 * before a value is shown.
 */
#include "menu/levelroad/LevelRewardScrollCell.h"

#include <algorithm>
#include <string>

#include "app/images/RemoteImage.h"
#include "backend/helpers/Helper.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"
#include "menu/levelroad/LevelRewardsScrollerListView.h"
#include "menu/levelroad/SliderHandler.h"

namespace Controllers::Scrollers {

using Kavlo::Helpers::Helper;
using Project::Common::Controllers::DataManager;

namespace {
std::int32_t PlayerLevel() { return DataManager::gameData().user.level; }
}  // namespace

void LevelRewardScrollCell::reflect(engine::Reflection<LevelRewardScrollCell>& r) {
  r.inherit<engine::ui::CellView>()
      .field("rewardObgs", &LevelRewardScrollCell::rewardObgs)
      .field("locks", &LevelRewardScrollCell::locks)
      .field("levelText", &LevelRewardScrollCell::levelText)
      .field("slider", &LevelRewardScrollCell::slider)
      .field("xpText", &LevelRewardScrollCell::xpText)
      .field("levelRewards", &LevelRewardScrollCell::levelRewards)
      .field("XPParticle", &LevelRewardScrollCell::XPParticle);
}

engine::Node* LevelRewardScrollCell::Row(Reward which) const {
  const auto i = static_cast<std::size_t>(which);
  return i < rewardObgs.size() && rewardObgs[i] ? rewardObgs[i]->node().parent() : nullptr;
}

// The room has a single picture, so its row is the whole section. Avatars and pens have a row
// inside a section, one parent higher; a row without a parent stands in for it.
engine::Node* LevelRewardScrollCell::Section(Reward which) const {
  engine::Node* row = Row(which);
  if (which == Room || !row) return row;
  return row->parent() ? row->parent() : row;
}

void LevelRewardScrollCell::RemoveCopies(Reward which) {
  engine::Node* row = Row(which);
  if (!row) return;
  // Child 0 is the original view that later copies are made from, so the loop starts at 1. The
  // original has to stay the row's first child.
  const auto& children = row->children();
  // Hidden at once so the row counts right before the copies go at the end of the frame.
  for (std::size_t i = 1; i < children.size(); ++i) {
    children[i]->set_active(false);
    children[i]->destroy();
  }
}

engine::ui::Image* LevelRewardScrollCell::ItemImage(Reward which, std::size_t i) {
  // There is no range check here; SetCellData makes sure of three reward views before it asks for
  // an image.
  engine::ui::Image* first = rewardObgs[static_cast<std::size_t>(which)];
  if (i == 0) return first;
  engine::Node& copy = engine::instantiate(first->node(), first->node().parent());
  copy.set_active(true);
  return copy.get_component<engine::ui::Image>();
}

void LevelRewardScrollCell::ShowLock(Reward which, bool locked) {
  const auto i = static_cast<std::size_t>(which);
  if (i < locks.size() && locks[i]) locks[i]->set_active(locked);
}

void LevelRewardScrollCell::ShowProgressPanel(bool shown) {
  engine::Node* panel = xpText ? xpText->node().parent() : nullptr;
  // If the text sits directly under the cell, its parent is the cell itself, and hiding that would
  // hide the whole level.
  if (panel && panel != &node()) panel->set_active(shown);
}

void LevelRewardScrollCell::ShowReached(bool reached) {
  if (!levelText) return;
  // The two colours trade places: a reached level has a white number on a coloured badge, an
  // unreached one a coloured number on a white badge.
  const engine::Color white = engine::Color::white();
  levelText->color = reached ? white : Helper::ConvertStringToColor(std::string(UnreachedNumber));
  if (engine::Node* badge = levelText->node().parent())
    if (auto* graphic = badge->get_component<engine::ui::Graphic>())
      graphic->color = reached ? Helper::ConvertStringToColor(std::string(ReachedBadge)) : white;
}

void LevelRewardScrollCell::SetData(LevelRewardsScrollerListView& scrollerList, int index) {
  _scrollerList = &scrollerList;
  const auto& data = scrollerList.RewardsData();
  // While the road has no data the list still reports placeholder cells, and their indexes end
  // here with the cell left as it was.
  if (index < 0 || index >= static_cast<int>(data.size())) return;
  SetCellData(data[static_cast<std::size_t>(index)]);
}

void LevelRewardScrollCell::SetCellData(const RewardData& data) {
  ShowProgressPanel(false);
  // A recycled cell does not carry another level's burst.
  if (XPParticle) XPParticle->stop(/*clear=*/true);
  // Back to the default, because a cell that last showed progress still holds that level's
  // next_xp.
  _maximum = 100;
  // Old copies go before new ones are made; otherwise a recycled row would show the previous
  // level's items as well.
  RemoveCopies(Avatars);
  RemoveCopies(Pens);

  _level = data.Level;
  // SliderHandler finds the next level's cell by this name, so it has to follow the level each
  // time the cell is reused.
  node().set_name(Kavlo::Controllers::SliderHandler::CellName(data.Level));
  if (levelText) levelText->set_text(std::to_string(data.Level));

  // The player's own level counts as reached: at level 5, cell 5 is open and cell 6 is locked.
  const bool locked = PlayerLevel() < data.Level;
  // With too few views the rewards are skipped, but the number, badge and bar below are still set.
  if (rewardObgs.size() < 3) {
    engine::Log::error("a level road cell needs three reward views");
  } else if (data.HasRewards()) {
    if (levelRewards) levelRewards->set_active(true);
    if (engine::Node* room = Section(Room)) room->set_active(!data.RoomImage.empty());
    if (!data.RoomImage.empty()) {
      client::RemoteImage::show(*rewardObgs[Room], data.RoomImage, 0);
      // The room's name is written only if the picture's first child carries a text.
      const auto& children = rewardObgs[Room]->node().children();
      if (!children.empty())
        if (auto* name = children.front()->get_component<engine::ui::Text>()) name->set_text(data.RoomName.value_or(""));
      ShowLock(Room, locked);
    }
    if (engine::Node* avatars = Section(Avatars)) avatars->set_active(data.Avatar.has_value());
    if (data.Avatar) {
      if (engine::Node* row = Row(Avatars)) row->set_active(true);
      // Item 0 reuses the original view and each later item adds a copy, so three avatars take the
      // original and two copies.
      for (std::size_t i = 0; i < data.Avatar->size(); ++i)
        if (auto* view = ItemImage(Avatars, i)) client::RemoteImage::show(*view, (*data.Avatar)[i], 0);
      ShowLock(Avatars, locked);
    }
    if (engine::Node* pens = Section(Pens)) pens->set_active(!data.PenSprite.empty());
    if (!data.PenSprite.empty()) {
      if (engine::Node* row = Row(Pens)) row->set_active(true);
      for (std::size_t i = 0; i < data.PenSprite.size(); ++i)
        if (auto* view = ItemImage(Pens, i)) view->sprite = data.PenSprite[i];
      ShowLock(Pens, locked);
    }
  } else if (levelRewards) {
    levelRewards->set_active(false);
  }

  // Full or empty is right for all cells but the next level's, which gets its real share below. At
  // level 7, cells up to 7 are full, cell 8 shows progress and cell 9 is empty.
  if (slider) slider->fill_amount = locked ? 0 : 1;
  _value = locked ? 0 : _maximum;
  ShowReached(!locked);

  if (data.Level == PlayerLevel() + 1) {
    if (_scrollerList && _scrollerList->SliderHandler) _scrollerList->SliderHandler->SetCurrentCell(this);
    SetSliderValue();
  }
}

void LevelRewardScrollCell::ShowValue(float value) {
  // Only the upper end is limited: 130 of 120 shows as "120/120" with a full bar. The test for a
  // maximum above zero on the next line avoids a division by zero.
  _value = std::min(value, _maximum);
  if (slider) slider->fill_amount = _maximum > 0 ? _value / _maximum : 0;
  if (xpText)
    xpText->set_text(std::to_string(static_cast<std::int32_t>(_value)) + "/" +
                     std::to_string(static_cast<std::int32_t>(_maximum)));
}

void LevelRewardScrollCell::SetSliderValue() {
  const auto& user = DataManager::gameData().user;
  // Set first, because ShowValue limits and divides by it.
  _maximum = static_cast<float>(user.next_xp);
  ShowValue(static_cast<float>(user.xp));
  ShowProgressPanel(true);
}

engine::Routine LevelRewardScrollCell::ChangeXp(std::int32_t xp) {
  co_await engine::next_frame();
  if (XPParticle && xp > 0) {
    XPParticle->node().set_active(true);
    // A gain of 12 gives 12 particles, a gain of 50 gives 30.
    XPParticle->max_particles = std::min(xp, MostParticles);
    XPParticle->play();
  }
  // Puts the bar at the session's current experience, which is the tween's starting point; the
  // fill then ends `xp` above it, or at the maximum.
  SetSliderValue();
  // OutBack runs past its target before settling, and ShowValue cuts whatever goes over the
  // maximum. The callback holds `this`, hence the link to the cell.
  engine()
      .tweens()
      .value(_value, _value + static_cast<float>(xp), kFillDuration, [this](const float& v) { ShowValue(v); })
      .set_ease(engine::Ease::OutBack)
      .set_delay(kFillDelay)
      .link(*this);
  // The 2.5 seconds equal the 1.5 of delay plus the 1 of filling. The test below reads the value
  // the tween leaves, so a longer tween needs a longer wait.
  co_await engine::wait_seconds(kSettle);
  // A full bar means the level is complete: from 80 of 100, a gain of 40 stops at 100 and passes,
  // while a gain of 10 stops at 90 and leaves the locks on.
  if (_maximum > 0 && _value >= _maximum) {
    for (std::size_t i = 0; i < locks.size(); ++i) ShowLock(static_cast<Reward>(i), false);
    ShowReached(true);
    ShowProgressPanel(false);
    if (_scrollerList) _scrollerList->Scroll(PlayerLevel() + 1);
  }
}

}  // namespace Controllers::Scrollers
