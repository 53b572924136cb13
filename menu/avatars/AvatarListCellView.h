#pragma once
// The part lists' cells: a row of up to five items, and one item (its picture, its price or
// the hint that a second tap buys it, and the mark of the part being worn).
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "backend/models/AvatarModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"

namespace Controllers {
class ChangeAvatarController;
}

namespace Controllers::Scrollers::AvatarsList {

class AvatarListScroller;

class AvatarListRowCellView : public engine::Component {
 public:
  engine::Node* container = nullptr;
  engine::ui::Image* objImg = nullptr;
  engine::Node* price = nullptr;  // child 0: the second-tap hint; child 1's child 0: the price text
  engine::ui::Image* Sellected = nullptr;
  std::int32_t itemId = 0;
  std::function<void(const ::Models::AvatarItemModel&)> onGameItemClick;
  ::Models::AvatarItemModel Data;

  // Shows `item`; `isWorn` marks the part the face wears, `awaitsSecondTap` the priced item
  // that one more tap buys.
  void SetData(const ::Models::AvatarItemModel& item, bool isWorn, bool awaitsSecondTap);
  void Hide();
  bool SecondTapHintShown() const;

  static void reflect(engine::Reflection<AvatarListRowCellView>& r);

 private:
  void OnClick();
};

class AvatarListCellView : public engine::ui::CellView {
 public:
  std::vector<AvatarListRowCellView*> rowCellViews;
  ChangeAvatarController* avatarController = nullptr;
  AvatarListScroller* list = nullptr;  // refreshes the rows on screen after a tap

  // Fills the row with `items` (the rest of its slots hidden).
  void SetData(std::span<const ::Models::AvatarItemModel> items);

  static void reflect(engine::Reflection<AvatarListCellView>& r);
};

}  // namespace Controllers::Scrollers::AvatarsList
