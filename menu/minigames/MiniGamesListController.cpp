/*
 * Lists the session's mini-game kinds as cards grouped in sections, and leads a tap through to a
 * start request. A playable card opens the difficulty tooltip at no cost; a locked one with no
 * free tries left opens a dialog, whose play button leads to the same tooltip with a price.
 * StartMiniGame checks coins and connection and sends the request, and Started then updates and
 * saves the session and rebuilds the list. A rebuild destroys the cards, so the handlers keep kind
 * ids and weak references instead of plain pointers.
 */
#include "menu/minigames/MiniGamesListController.h"

#include <map>
#include <utility>
#include <vector>

#include "backend/api/ServerApi.h"
#include "backend/helpers/Helper.h"
#include "backend/helpers/InitializingStatus.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "menu/minigames/GameCardController.h"
#include "menu/topbar/TopBarController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/RoutineExecutor.h"

namespace Kavlo::Controllers {

using Project::Common::Controllers::DataManager;

namespace {

// Points into the session's own list, so Started can write through it. Use the pointer at once: a
// change to that list may invalidate it. An id that is not listed gives null.
Kavlo::Models::MiniGameTypeModel* SessionKind(std::int32_t id) {
  for (auto& kind : DataManager::gameData().miniGameTypes)
    if (kind.id == id) return &kind;
  return nullptr;
}

void SetChildText(engine::Node& node, std::size_t index, const std::string& text) {
  if (node.child_count() <= index) return;
  if (auto* label = node.child(index).get_component<engine::ui::Text>()) label->set_text(text);
}

}  // namespace

void MiniGamesListController::reflect(engine::Reflection<MiniGamesListController>& r) {
  r.field("container", &MiniGamesListController::container)
      .field("shopController", &MiniGamesListController::shopController)
      .field("objMiniGameListContainer", &MiniGamesListController::objMiniGameListContainer)
      .field("brainTypeItem", &MiniGamesListController::brainTypeItem)
      .field("miniGameItem", &MiniGamesListController::miniGameItem)
      .field("lockGameDialog", &MiniGamesListController::lockGameDialog)
      .field("dialogTitle", &MiniGamesListController::dialogTitle)
      .field("dialogCap", &MiniGamesListController::dialogCap)
      .field("dialogPlayBtn", &MiniGamesListController::dialogPlayBtn)
      .field("dialogBuyAcc", &MiniGamesListController::dialogBuyAcc)
      .field("toolTip", &MiniGamesListController::toolTip)
      .field("shopBtn", &MiniGamesListController::shopBtn)
      .method("RenderMiniGamesList", &MiniGamesListController::RenderMiniGamesList);
}

// Values outside 1 to 4 give an empty title, so their section still appears, with a blank heading.
std::string MiniGamesListController::BrainTypeTitle(std::int32_t brainType) {
  switch (brainType) {
    case 1:
      return kFocusTitle;
    case 2:
      return kCalculationTitle;
    case 3:
      return kMemoryTitle;
    case 4:
      return kVisualTitle;
    default:
      return "";
  }
}

std::string MiniGamesListController::LockCaption(std::int32_t unlockLevel) {
  return kLockCaptionStart + std::to_string(unlockLevel) + kLockCaptionEnd;
}

// The page is shown by activating it: the list then shows the session as it is now.
void MiniGamesListController::on_enable() { RenderMiniGamesList(); }

// Rebuilds the whole list from the session instead of patching single cards, so it can be called
// again after any change to the kinds.
void MiniGamesListController::RenderMiniGamesList() {
  if (!objMiniGameListContainer || !brainTypeItem || !miniGameItem) {
    engine::Log::warning("MiniGamesListController: needs its list, section template and card template");
    return;
  }
  for (engine::Node* child : objMiniGameListContainer->children()) child->destroy();

  // A level-up since the catalogue came opens kinds at once, by the back end's own rule.
  const std::int32_t level = DataManager::gameData().user.level;
  // This can open a kind but not close one: a kind unlocked in another way keeps its flag. At
  // level 5 a kind with unlock level 5 opens, while one with 6 stays as it was.
  for (Kavlo::Models::MiniGameTypeModel& kind : DataManager::gameData().miniGameTypes)
    kind.isUnlocked = kind.isUnlocked || level >= kind.unlockLevel;
  // The old entries refer to the cards destroyed above.
  _cards.clear();
  engine::Node* brainTypeItemInstance = nullptr;
  std::int32_t previousBrainType = 0;
  int sections = 0;
  for (const Kavlo::Models::MiniGameTypeModel& kind : DataManager::gameData().miniGameTypes) {
    // A section starts wherever the brain type differs from the previous kind's, so the grouping
    // follows the order of the session's list: types 1, 1, 2 give two sections, but 1, 2, 1 give
    // three. The null test starts the first section even when the first kind's type equals the
    // initial 0.
    if (!brainTypeItemInstance || kind.brainType != previousBrainType) {
      brainTypeItemInstance = &engine::instantiate(*brainTypeItem, objMiniGameListContainer);
      brainTypeItemInstance->set_name("Section " + std::to_string(++sections));
      brainTypeItemInstance->set_active(true);
      if (brainTypeItemInstance->child_count() > 0) {
        engine::Node& header = brainTypeItemInstance->child(0);
        SetChildText(header, 0, BrainTypeTitle(kind.brainType));
        // The "#" is added here, so the model's colour is expected without it. A colour that
        // cannot be parsed leaves the header as the template has it.
        if (auto colour = engine::Color::parse("#" + kind.color1.value_or("")))
          if (auto* image = header.get_component<engine::ui::Graphic>()) image->color = *colour;
      }
      previousBrainType = kind.brainType;
    }
    AddCard(*brainTypeItemInstance, kind);
  }
  // Sizes follow the new content this frame, not the next.
  objMiniGameListContainer->set_active(false);
  objMiniGameListContainer->set_active(true);
}

void MiniGamesListController::AddCard(engine::Node& section, const Kavlo::Models::MiniGameTypeModel& kind) {
  // Cards go into the section's second child, or straight into the section when the template has
  // no such child.
  engine::Node* cards = section.child_count() > 1 ? &section.child(1) : &section;
  engine::Node& item = miniGameItem->instantiate(cards);
  item.set_name("Card " + std::to_string(kind.id));
  // Kept by kind id so that the lock dialog can later anchor the tooltip to this card.
  _cards[kind.id] = &item;
  auto* card = item.get_component<::Controllers::GameCardController>();
  if (!card) {
    engine::Log::warning("MiniGamesListController: the card template has no GameCardController");
    return;
  }
  engine::Weak<MiniGamesListController> self(this);
  engine::Weak<engine::Node> where(&item);
  const std::int32_t id = kind.id, brainType = kind.brainType;
  card->setCardProperties(
      kind,
      [self, where, id, brainType] {
        MiniGamesListController* page = self.get();
        engine::Node* at = where.get();
        // The cost of 0 makes StartMiniGame skip the coin check and Started charge nothing.
        if (page && at) page->OpenDifficultyTooltip(*at, id, brainType, 0);
      },
      [self, id] {
        MiniGamesListController* page = self.get();
        // Looked up again at the tap, so the dialog shows the kind as the session has it then; a
        // kind that has left the list opens no dialog.
        const Kavlo::Models::MiniGameTypeModel* shown = SessionKind(id);
        if (page && shown) page->OpenGameLockDialog(*shown);
      },
      /*isShiny=*/false);
}

void MiniGamesListController::OpenGameLockDialog(const Kavlo::Models::MiniGameTypeModel& kind) {
  if (!lockGameDialog) return;
  lockGameDialog->Load();
  if (dialogTitle) dialogTitle->set_text(kind.persianTitle.value_or(""));
  if (dialogCap) dialogCap->set_text(LockCaption(kind.unlockLevel));
  // Read once here and captured below, so the price on the button, the coin check and the final
  // charge are the same number.
  const std::int32_t cost = DataManager::gameData().config.costOfTryLockedGames;
  engine::Weak<MiniGamesListController> self(this);
  engine::Weak<MessageController> dialog(lockGameDialog);
  if (dialogBuyAcc) {
    // The dialog and its buttons are shared by all the locked kinds. Without this, handlers from
    // earlier openings would stay connected and run again.
    dialogBuyAcc->on_click.disconnect_owner(this);
    dialogBuyAcc->on_click.connect(
        [self, dialog] {
          MiniGamesListController* page = self.get();
          if (!page) return;
          // The shop opens over the page, so the dialog goes first.
          if (MessageController* shown = dialog.get()) shown->Unload();
          if (page->shopBtn) page->shopBtn->press();
          // Runs on the shared executor instead of this page, as the scroll has to wait until
          // after this handler has returned.
          Project::Common::Scripts::RoutineExecutor::Start(ScrollShopToEnd(page->shopController));
        },
        this);
  }
  if (dialogPlayBtn) {
    if (auto* label = dialogPlayBtn->node().get_component_in_children<engine::ui::Text>())
      label->set_text(std::to_string(cost) + kTryIt);
    dialogPlayBtn->on_click.disconnect_owner(this);
    const std::int32_t id = kind.id, brainType = kind.brainType;
    const auto card = _cards.find(id);
    // Without a recorded card the reference is empty, and the play button then closes the dialog
    // and does nothing more.
    engine::Weak<engine::Node> where = card != _cards.end() ? card->second : engine::Weak<engine::Node>();
    dialogPlayBtn->on_click.connect(
        [self, dialog, where, id, brainType, cost] {
          if (MessageController* shown = dialog.get()) shown->Unload();
          MiniGamesListController* page = self.get();
          engine::Node* at = where.get();
          if (page && at) page->OpenDifficultyTooltip(*at, id, brainType, cost);
        },
        this);
  }
}

// The weak reference is taken by value, so the coroutine holds its own copy across both waits and
// can tell whether the shop still exists before it scrolls.
engine::Routine MiniGamesListController::ScrollShopToEnd(engine::Weak<ShopController> shop) {
  co_await engine::end_of_frame();
  co_await engine::wait_seconds(kShopScrollDelaySeconds);
  if (ShopController* opened = shop.get()) opened->GoToEnd();
}

void MiniGamesListController::OpenDifficultyTooltip(engine::Node& item, std::int32_t kindId, std::int32_t brainType,
                                                    std::int32_t costToPlay) {
  if (!toolTip || !container) return;
  engine::Node& tip = MessageController::ShowToolTip(*this, kChooseDifficulty, item, *container, /*isCloseble=*/true,
                                                     {}, false, std::nullopt, /*topPosition=*/true, toolTip);
  engine::Node& choices = tip.child(0);
  engine::Weak<MiniGamesListController> self(this);
  engine::Weak<engine::Node> shown(&tip);
  // The choice buttons are children 1 to 3 of the tooltip's first child; child 0 is passed over. A
  // template with fewer children connects those present.
  for (std::size_t i = 1; i <= 3 && i < choices.child_count(); ++i) {
    auto* button = choices.child(i).get_component<engine::ui::Button>();
    if (!button) continue;
    button->on_click.connect([self, shown, kindId, brainType, costToPlay] {
      // If the tooltip has already gone, shown.get() is null, which StartMiniGame accepts: it
      // skips the closing and goes on.
      if (MiniGamesListController* page = self.get()) page->StartMiniGame(shown.get(), kindId, brainType, costToPlay);
    });
  }
}

// The tooltip closes first, whatever the checks decide. Coins are checked before the connection,
// and the request goes out once both pass.
void MiniGamesListController::StartMiniGame(engine::Node* toolTip, std::int32_t kindId, std::int32_t brainType,
                                            std::int32_t costToPlay) {
  if (toolTip) MessageController::CloseToolip(*toolTip);
  auto& data = DataManager::gameData();
  // A price equal to the balance is accepted: 50 coins pay for a cost of 50, while 49 bring up the
  // coin message.
  if (costToPlay != 0 && data.user.coin < costToPlay) {
    MessageController::ShowNotEnoughCoin(kNotEnoughCoinEvent, /*showDialog=*/true);
    return;
  }
  if (Kavlo::Helpers::initializingStatus().Value() != Kavlo::Helpers::InitializingStatus::Initialized) {
    MessageController::ShowCheckInternetConnection();
    return;
  }
  // Shown after the early returns above, so those need not hide it. Both reply handlers hide it as
  // their first step.
  MorvaneEssentials::LoadingController::Show();
  // The persistent host keeps the request alive if the page goes away; the overlay must come down.
  engine::Weak<MiniGamesListController> self(this);
  Kavlo::Api::ServerApi::StartMiniGame(
      &Project::Common::Scripts::RoutineExecutor::Instance(), kindId, costToPlay,
      [self, costToPlay](std::int64_t, Kavlo::Models::MiniGameTypeModel reply) {
        MorvaneEssentials::LoadingController::Hide();
        // The overlay is already down at this point, so a page that has gone away cannot leave it
        // covering the screen.
        if (MiniGamesListController* page = self.get()) page->Started(reply, costToPlay);
      },
      [](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel> reply) {
        MorvaneEssentials::LoadingController::Hide();
        engine::Log::warning("mini-game start failed: " + std::to_string(code) + " " + error);
        // Code 0 is handled as a connection problem; other codes are judged by the reply, if there
        // is one.
        if (code == 0) {
          MessageController::ShowCheckInternetConnection();
        } else if (reply && reply->detail.value_or("") == "coins") {
          // The back end's balance is the true one.
          TopBarController::UpdateCoin(reply->coin);
          MessageController::ShowNotEnoughCoin(kNotEnoughCoinEvent, /*showDialog=*/true);
        } else {
          // The back end's own wording wins, and the fixed text covers a missing reply or an empty
          // description.
          const std::string description = reply ? reply->description.value_or("") : "";
          MessageController::ShowToast(description.empty() ? kStartFailedText : description, 3);
        }
      });
  (void)brainType;  // the back end knows the kind by its id; one kind is one brain type
}

void MiniGamesListController::Started(const Kavlo::Models::MiniGameTypeModel& reply, std::int32_t costToPlay) {
  if (costToPlay != 0) {
    // The bar is given the change, while UpdateCoin takes the new total: with 120 coins and a cost
    // of 50, that is -50 in one case and 70 in the other.
    if (TopBarController::Instance())
      TopBarController::ChangeUserResources(-costToPlay, 0, 0, kResourceItem, kResourceItem);
    else
      TopBarController::UpdateCoin(DataManager::gameData().user.coin - costToPlay);
  }
  auto& data = DataManager::gameData();
  std::string name;
  // Copies the try count and lock state alone from the reply; the name comes from the session's
  // entry. For an id the session does not list, nothing is copied and the dialog's title stays
  // empty.
  if (Kavlo::Models::MiniGameTypeModel* kind = SessionKind(reply.id)) {
    kind->tryingNumber = reply.tryingNumber;
    kind->isUnlocked = reply.isUnlocked;
    name = kind->persianName.value_or("");
  }
  try {
    data.Save();
  } catch (const std::exception& e) {
    // The back end has already accepted the start, so a failed save is logged and the list and
    // dialog still follow.
    engine::Log::exception(e, "MiniGamesListController: saving the try");
  }
  // Comes after the session update, since the cards take their try counter and lock from there.
  RenderMiniGamesList();
  MessageController::ShowAlertDialog(name, kStartedText, ButtonDetails(kStartedButton, {}));
}

}  // namespace Kavlo::Controllers
