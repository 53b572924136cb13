#pragma once
// The editor's part lists: one tab per part, a recycling list of rows of five items. The
// colour chooser opens for the colourable parts and the remove button shows for those that
// can be taken off.
#include <cstdint>
#include <vector>

#include "backend/models/AvatarModel.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/widgets.h"
#include "menu/avatars/ChangeAvatarController.h"

namespace Controllers::Scrollers::AvatarsList {

class AvatarListCellView;

class AvatarListScroller : public engine::Component, public engine::ui::ListDataSource {
 public:
  static constexpr float RowHeight = 100;
  static constexpr const char* ChoiceColorOpen = "ChoiceColorToogleOpen";
  static constexpr const char* ChoiceColorClose = "ChoiceColorToogleClose";
  static constexpr float ChoiceColorSeconds = 0.2f;

  std::vector<::Models::AvatarItemModel> _data;
  engine::ui::RecyclingList* scroller = nullptr;
  AvatarListCellView* cellViewTemplate = nullptr;
  engine::ui::Button* brainBtn = nullptr;
  engine::ui::Button* eyesBtn = nullptr;
  engine::ui::Button* galssesBtn = nullptr;
  engine::ui::Button* mustachBtn = nullptr;
  engine::ui::Button* mouthBtn = nullptr;
  std::int32_t numberOfCellsPerRow = 5;
  ChangeAvatarController* avatarController = nullptr;
  engine::Node* lastTab = nullptr;
  engine::Color tabFirstColor;
  bool isColorChoiceOpen = false;
  engine::Node* removeItemBtn = nullptr;
  engine::Node* choiceColorAnim = nullptr;

  // Shows `data` as the list of `avObj`, with `TabBtn` as the active tab; nothing when that tab
  // is active already.
  void RenderList(const std::vector<::Models::AvatarItemModel>& data, ChangeAvatarController::AvObj avObj,
                  engine::ui::Button* TabBtn);
  // The active tab's list again from the session.
  void RefreshList();
  // The rows on screen filled again (the worn mark and the second-tap hint follow the editor).
  void RefreshCells();
  // The last animation the colour chooser played (empty before the first).
  const std::string& ChoiceColorState() const { return choiceColorState_; }

  int number_of_cells(engine::ui::RecyclingList& list) override;
  float cell_size(engine::ui::RecyclingList& list, int data_index) override;
  engine::ui::CellView& cell_view(engine::ui::RecyclingList& list, int data_index, int cell_index) override;

  void start() override;
  static void reflect(engine::Reflection<AvatarListScroller>& r);

 private:
  void ShowTab(ChangeAvatarController::AvObj avObj);
  void FillRow(AvatarListCellView& row, int data_index);
  void SetColorChoice(bool open);
  engine::ui::Button* TabOf(ChangeAvatarController::AvObj avObj) const;

  std::string choiceColorState_;
};

}  // namespace Controllers::Scrollers::AvatarsList
