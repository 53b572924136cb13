/*
 * Spreads one row of items over its slots and passes taps on. The row works out from the editor
 * which items are worn or await a second tap, and each slot only draws what it is told. A tap goes
 * from the slot to the editor and then to the list, which fills the visible rows again through
 * SetData.
 */
#include "menu/avatars/AvatarListCellView.h"

#include <string>

#include "app/images/RemoteImage.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "menu/avatars/AvatarListScroller.h"
#include "menu/avatars/ChangeAvatarController.h"

namespace Controllers::Scrollers::AvatarsList {

using ::Models::AvatarItemModel;

void AvatarListRowCellView::reflect(engine::Reflection<AvatarListRowCellView>& r) {
  r.field("container", &AvatarListRowCellView::container)
      .field("objImg", &AvatarListRowCellView::objImg)
      .field("price", &AvatarListRowCellView::price)
      .field("Sellected", &AvatarListRowCellView::Sellected);
}

namespace {

// Gives null for a null node or an index past the end, so lookups can be nested without checks
// between them.
engine::Node* Child(engine::Node* node, std::size_t i) {
  if (!node) return nullptr;
  const auto children = node->children();
  return i < children.size() ? children[i] : nullptr;
}

}  // namespace

void AvatarListRowCellView::SetData(const AvatarItemModel& item, bool isWorn, bool awaitsSecondTap) {
  Data = item;
  itemId = item.ID;
  if (container) container->set_active(true);
  if (objImg && item.URL && !item.URL->empty()) {
    client::RemoteImage::show(*objImg, ChangeAvatarController::PictureAddress(*item.URL), /*fade_seconds=*/0);
    // A reused slot may still carry its earlier item's tint, so it goes back to white before the
    // new one is applied. The alpha is left as it was.
    objImg->color = engine::Color{1, 1, 1, objImg->color.a};
    ChangeAvatarController::TintLayer(objImg, item.Color.value_or(""));
  }
  if (price) {
    price->set_active(item.Price != 0);
    if (engine::Node* hint = Child(price, 0)) hint->set_active(awaitsSecondTap);
    if (engine::Node* label = Child(Child(price, 1), 0))
      if (auto* text = label->get_component<engine::ui::Text>()) text->set_text(std::to_string(item.Price));
  }
  if (Sellected) Sellected->node().set_active(isWorn);
  // The button is sought on the container when there is one, otherwise on the slot's own node. The
  // old listener goes first, or each refill would add another click per tap.
  if (auto* button = (container ? container : &node())->get_component<engine::ui::Button>()) {
    button->on_click.disconnect_owner(this);
    button->on_click.connect([this] { OnClick(); }, this);
  }
}

void AvatarListRowCellView::OnClick() {
  // The click refills the rows on screen, this one too: call a copy, with a copy of the item.
  const auto click = onGameItemClick;
  const AvatarItemModel item = Data;
  if (click) click(item);
}

void AvatarListRowCellView::Hide() {
  if (container) container->set_active(false);
  onGameItemClick = {};
}

// The hint's own flag can stay on while the price node above it is off, so both are checked.
bool AvatarListRowCellView::SecondTapHintShown() const {
  engine::Node* hint = Child(price, 0);
  return price && price->active_self() && hint && hint->active_self();
}

void AvatarListCellView::reflect(engine::Reflection<AvatarListCellView>& r) {
  r.inherit<engine::ui::CellView>().field("rowCellViews", &AvatarListCellView::rowCellViews);
}

void AvatarListCellView::SetData(std::span<const AvatarItemModel> items) {
  for (std::size_t i = 0; i < rowCellViews.size(); ++i) {
    AvatarListRowCellView* slot = rowCellViews[i];
    if (!slot) continue;
    // With five slots and three items, slots 3 and 4 are hidden and lose their click handler.
    if (i >= items.size()) {
      slot->Hide();
      continue;
    }
    const AvatarItemModel& item = items[i];
    // Without an editor both marks stay off.
    bool worn = false, awaitsSecondTap = false;
    if (avatarController) {
      const std::string part = item.Part.value_or("");
      const auto* e = avatarController;
      worn = (part == "brain" && e->selectedBrain == item.ID) || (part == "eye" && e->selectedEye == item.ID) ||
             (part == "glass" && e->selectedGlasses == item.ID) ||
             (part == "mustache" && e->selectedMustach == item.ID) || (part == "mouth" && e->selectedMouth == item.ID);
      awaitsSecondTap = item.Price != 0 && e->lastSellectedID == item.ID;
    }
    slot->SetData(item, worn, awaitsSecondTap);
    // The editor takes the tap before the refresh, so the redrawn rows read the new selection.
    slot->onGameItemClick = [editor = avatarController, scroller = list](const AvatarItemModel& tapped) {
      if (editor) editor->SetObj(tapped);
      if (scroller) scroller->RefreshCells();
    };
  }
}

}  // namespace Controllers::Scrollers::AvatarsList
