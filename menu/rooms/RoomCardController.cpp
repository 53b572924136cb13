/*
 * Fills a room card from a room model and handles its taps. SetRoomCard copies what the taps need
 * into the card's fields, so the model isn't needed afterwards. A tap on the card compares the
 * player's coins with the entry amount, then either shows the not-enough-coins notice or passes
 * the room's values to matchmaking through MatchMakingController's statics. The info button shows
 * the room's stored description.
 */
#include "menu/rooms/RoomCardController.h"

#include <utility>
#include <vector>

#include "app/images/RemoteImage.h"
#include "backend/session/DataManager.h"
#include "engine/core/node.h"
#include "match/MatchMakingController.h"
#include "menu/adverts/ADController.h"
#include "menu/home/HomeController.h"
#include "ui/dialogs/MessageController.h"

namespace Kavlo::Controllers {

using Project::Common::Controllers::DataManager;
using Project::Game::Scripts::MatchMakingController;

void RoomCardController::reflect(engine::Reflection<RoomCardController>& r) {
  r.field("nameText", &RoomCardController::nameText)
      .field("prizeAmountText", &RoomCardController::prizeAmountText)
      .field("termText", &RoomCardController::termText)
      .field("buttonText", &RoomCardController::buttonText)
      .field("entryFeeText", &RoomCardController::entryFeeText)
      .field("roomImage", &RoomCardController::roomImage)
      .field("infoBtn", &RoomCardController::infoBtn)
      .field("roomLock", &RoomCardController::roomLock)
      .field("roomLockText", &RoomCardController::roomLockText);
}

// Looked up on every call. When it gives null, SetRoomCard connects no tap for the card.
engine::ui::Button* RoomCardController::CardButton() const { return node().get_component<engine::ui::Button>(); }

void RoomCardController::SetRoomCard(const Kavlo::Models::RoomModel& room) {
  // A room without rules gets a default-built rules model, so fee, time and skip price then come
  // from that model's defaults, not from this card's initial values.
  const Kavlo::Models::RoomRulesModel rules = room.Rules.value_or(Kavlo::Models::RoomRulesModel{});
  RoomName = room.RoomName.value_or("");
  if (nameText) nameText->set_text(RoomName);
  if (termText) termText->set_text(room.Term.value_or(""));
  _roomID = room.RoomID.value_or("");
  _competitionTime = rules.CompetitionTime;
  UnlockLevel = room.UnlockLevel;
  _skipPrice = rules.SkipPrice;
  _information = room.Information.value_or("");

  // A refilled card must not keep the listeners of its earlier room.
  if (auto* button = CardButton()) {
    button->on_click.disconnect_owner(this);
    button->on_click.connect([this] { CheckEntry(); }, this);
  }
  if (infoBtn) {
    infoBtn->on_click.disconnect_owner(this);
    infoBtn->on_click.connect([this] { ShowInformation(); }, this);
  }

  // Picks the amount that CheckEntry will demand. With a fee of −1 and a minimum of 500, the card
  // shows and requires 500; with a fee of 200 it shows and requires 200, next to the room's own
  // prize. Without this case −1 would become the entry amount and a player with no coins would
  // pass.
  if (rules.JoinGameFee == NoFixedFee) {
    if (prizeAmountText) prizeAmountText->set_text(TwiceTheEntry);
    if (buttonText) buttonText->set_text(MinimumCoins);
    _entryFee = rules.MinCoinForJoin;
  } else {
    if (prizeAmountText) prizeAmountText->set_text(std::string(CoinSprite) + room.Prize.value_or(""));
    if (buttonText) buttonText->set_text(EnterTheGame);
    _entryFee = rules.JoinGameFee;
  }
  // Comes after the choice above, so the number shown is the same one the tap checks.
  if (entryFeeText) entryFeeText->set_text(std::string(CoinSprite) + std::to_string(_entryFee));

  if (roomImage && room.Image && !room.Image->empty()) DownloadImage(*room.Image, *roomImage);
}

void RoomCardController::ShowInformation() {
  MessageController::ShowAlertDialog(InfoTitle, _information, ButtonDetails(InfoButton, {}), nullptr,
                                     DialogShowType::ImmediatelyAboveOthers, /*canClose=*/true,
                                     /*showResourceBar=*/true);
}

void RoomCardController::CheckEntry() {
  // The balance is read at the tap, not when the card was filled. Having exactly the entry amount
  // is enough: with an entry of 500, 500 coins pass and 499 don't. No coins are taken here.
  if (DataManager::gameData().user.coin < _entryFee) {
    MessageController::ShowNotEnoughCoin(NotEnoughCoinEvent + _roomID, /*showDialog=*/true);
    return;
  }
  // Set before LoadMatchMaking, so that matchmaking doesn't start with the values of a card picked
  // earlier.
  MatchMakingController::RoomID = _roomID;
  MatchMakingController::CompetitionTime = _competitionTime;
  MatchMakingController::SkipPrice = _skipPrice;
  // Without a home page nothing is loaded, but the statics stay set and the banner is still
  // hidden.
  if (HomeController* home = HomeController::Instance()) home->LoadMatchMaking();
  ADController::HideBanner();
}

void RoomCardController::DownloadImage(const std::string& url, engine::ui::Image& image) {
  client::RemoteImage::show(image, url, ImageFadeSeconds);
}

}  // namespace Kavlo::Controllers
