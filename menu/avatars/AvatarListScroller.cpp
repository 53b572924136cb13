/*
 * Shows the part lists of the avatar editor one tab at a time, as rows in a recycling list. A tab
 * tap copies that part's session list into _data, and the list then asks back for the row count,
 * the height and each row. Every row is filled by FillRow, both when it scrolls into view and when
 * a tap refreshes it in place.
 */
#include "menu/avatars/AvatarListScroller.h"

#include <algorithm>
#include <span>

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"
#include "engine/ui/graphic.h"
#include "menu/avatars/AvatarListCellView.h"

namespace Controllers::Scrollers::AvatarsList {

using AvObj = ChangeAvatarController::AvObj;
using ::Models::AvatarItemModel;
using Project::Common::Controllers::DataManager;

namespace {

// The part's enum value is the index into the session lists, so their order must match the enum. A
// missing list gives a static empty one, which keeps the returned reference valid.
const std::vector<AvatarItemModel>& SessionList(AvObj part) {
  static const std::vector<AvatarItemModel> kNone;
  const auto& lists = DataManager::gameData().AvatarObj;
  const auto index = static_cast<std::size_t>(part);
  return index < lists.size() ? lists[index] : kNone;
}

engine::ui::Graphic* TabGraphic(engine::Node* tab) { return tab ? tab->get_component<engine::ui::Graphic>() : nullptr; }

}  // namespace

void AvatarListScroller::reflect(engine::Reflection<AvatarListScroller>& r) {
  r.field("scroller", &AvatarListScroller::scroller)
      .field("cellViewTemplate", &AvatarListScroller::cellViewTemplate)
      .field("brainBtn", &AvatarListScroller::brainBtn)
      .field("eyesBtn", &AvatarListScroller::eyesBtn)
      .field("galssesBtn", &AvatarListScroller::galssesBtn)
      .field("mustachBtn", &AvatarListScroller::mustachBtn)
      .field("mouthBtn", &AvatarListScroller::mouthBtn)
      .field("numberOfCellsPerRow", &AvatarListScroller::numberOfCellsPerRow)
      .field("avatarController", &AvatarListScroller::avatarController)
      .field("removeItemBtn", &AvatarListScroller::removeItemBtn)
      .field("choiceColorAnim", &AvatarListScroller::choiceColorAnim);
}

engine::ui::Button* AvatarListScroller::TabOf(AvObj avObj) const {
  switch (avObj) {
    case AvObj::Brain:
      return brainBtn;
    case AvObj::Eye:
      return eyesBtn;
    case AvObj::Galsses:
      return galssesBtn;
    case AvObj::Mustach:
      return mustachBtn;
    case AvObj::Mouth:
      return mouthBtn;
  }
  return nullptr;
}

// The resting tab colour is taken from the brain tab before ShowTab paints it white; it is later
// given back to whichever tab is left.
void AvatarListScroller::start() {
  if (auto* graphic = TabGraphic(brainBtn ? &brainBtn->node() : nullptr)) tabFirstColor = graphic->color;
  if (scroller) scroller->data_source = this;
  for (AvObj part : {AvObj::Brain, AvObj::Eye, AvObj::Galsses, AvObj::Mustach, AvObj::Mouth})
    if (engine::ui::Button* tab = TabOf(part)) tab->on_click.connect([this, part] { ShowTab(part); }, this);
  ShowTab(AvObj::Brain);
}

void AvatarListScroller::ShowTab(AvObj avObj) { RenderList(SessionList(avObj), avObj, TabOf(avObj)); }

void AvatarListScroller::RenderList(const std::vector<AvatarItemModel>& data, AvObj avObj, engine::ui::Button* TabBtn) {
  engine::Node* tab = TabBtn ? &TabBtn->node() : nullptr;
  // Tapping the open tab again changes nothing, so the list does not reload under the player.
  if (tab && tab == lastTab) return;
  const bool colourable = avObj == AvObj::Brain || avObj == AvObj::Galsses || avObj == AvObj::Mustach;
  if (removeItemBtn) removeItemBtn->set_active(avObj == AvObj::Galsses || avObj == AvObj::Mustach);
  SetColorChoice(colourable);
  if (auto* graphic = TabGraphic(tab)) graphic->color = engine::Color{1, 1, 1, 1};
  if (auto* previous = TabGraphic(lastTab); previous && lastTab != tab) previous->color = tabFirstColor;
  lastTab = tab;
  // Records the open part, which RefreshList uses to pick the list to read again.
  if (avatarController) avatarController->seceltedObjPos = avObj;
  // A copy, so the row count and the rows agree with each other until the next reload, even if the
  // session's list changes.
  _data = data;
  if (scroller) scroller->reload_data(0);
}

// Reloads directly, since RenderList would return early for the tab already open.
void AvatarListScroller::RefreshList() {
  if (!avatarController) return;
  _data = SessionList(avatarController->seceltedObjPos);
  if (scroller) scroller->reload_data(0);
}

// Rewrites only the cells on screen and does not reload the list. Rows off screen get the current
// marks when cell_view fills them.
void AvatarListScroller::RefreshCells() {
  if (!scroller) return;
  for (const auto& [index, view] : scroller->active_cell_views())
    if (auto* row = dynamic_cast<AvatarListCellView*>(view)) FillRow(*row, index);
}

// Moving between two colourable parts, such as brain to glasses, returns at once, so the opening
// animation does not play again.
void AvatarListScroller::SetColorChoice(bool open) {
  if (open == isColorChoiceOpen) return;
  isColorChoiceOpen = open;
  choiceColorState_ = open ? ChoiceColorOpen : ChoiceColorClose;
  if (!choiceColorAnim) return;
  if (open) {
    choiceColorAnim->set_active(true);
    // Starts at 0.6 so the tween has a distance to grow; OutBack overshoots full size slightly
    // before settling. Closing has no animation.
    choiceColorAnim->transform().set_local_scale({0.6f, 0.6f});
    engine().tweens().scale(*choiceColorAnim, 1.f, ChoiceColorSeconds).set_ease(engine::Ease::OutBack);
  } else {
    choiceColorAnim->set_active(false);
  }
}

// Rounds up: 11 items at five per row give (11 + 4) / 5 = 3 rows, and an empty list gives 0. A row
// size below 1 counts as 1, which avoids dividing by zero.
int AvatarListScroller::number_of_cells(engine::ui::RecyclingList&) {
  const int perRow = std::max(1, numberOfCellsPerRow);
  return (static_cast<int>(_data.size()) + perRow - 1) / perRow;
}

float AvatarListScroller::cell_size(engine::ui::RecyclingList&, int) { return RowHeight; }

engine::ui::CellView& AvatarListScroller::cell_view(engine::ui::RecyclingList& list, int data_index, int) {
  // The cast is unchecked: cellViewTemplate must be set and its cells must be AvatarListCellView.
  auto& view = static_cast<AvatarListCellView&>(list.get_cell_view(*cellViewTemplate));
  FillRow(view, data_index);
  return view;
}

// With 12 items and five per row, row 2 starts at item 10 and gets min(5, 2) = 2 items. The row
// size must be worked out as in number_of_cells, or items would be skipped or repeated.
void AvatarListScroller::FillRow(AvatarListCellView& row, int data_index) {
  const auto perRow = static_cast<std::size_t>(std::max(1, numberOfCellsPerRow));
  const std::size_t first = static_cast<std::size_t>(data_index) * perRow;
  const std::size_t count = first < _data.size() ? std::min(perRow, _data.size() - first) : 0;
  // Set before SetData, which reads both pointers for the marks and the tap handler.
  row.avatarController = avatarController;
  row.list = this;
  row.SetData(std::span<const AvatarItemModel>(_data).subspan(first, count));
}

}  // namespace Controllers::Scrollers::AvatarsList
