/*
 * Builds the page of room cards from the session data and sets their locks. start() runs
 * InitializeRooms(), which refills the static Rooms list, passes its cards to UnlockRoomCheck()
 * with the user's level, then starts ScrollToStart(). Rooms holds weak handles, so they are tested
 * before use.
 */
#include "menu/rooms/RoomsController.h"

#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace Kavlo::Controllers {

using Project::Common::Controllers::DataManager;

std::vector<engine::Weak<RoomCardController>> RoomsController::Rooms;

void RoomsController::reflect(engine::Reflection<RoomsController>& r) {
  r.field("roomsContainer", &RoomsController::roomsContainer)
      .field("roomTemplate", &RoomsController::roomTemplate)
      .field("scrollContent", &RoomsController::scrollContent);
}

void RoomsController::start() {
  engine::Log::info("Rooms Start");
  InitializeRooms();
}

void RoomsController::InitializeRooms() {
  // The list is static and outlives a page, so cards of an earlier page are dropped before new
  // ones are added.
  Rooms.clear();
  if (!roomTemplate || !scrollContent) {
    engine::Log::error("RoomsController needs roomTemplate and scrollContent");
    return;
  }
  for (const auto& room : DataManager::gameData().Rooms) {
    if (room.Hidden) continue;
    engine::Node& copy = roomTemplate->instantiate(&scrollContent->node());
    auto* card = copy.get_component<RoomCardController>();
    if (!card) {
      engine::Log::error("the room template has no RoomCardController");
      copy.destroy();
      return;
    }
    card->SetRoomCard(room);
    copy.set_name("Room " + card->RoomID());  // a card can be found by its room kind
    Rooms.emplace_back(card);
    engine::Log::info("Rooms Initialize");
  }
  const std::int32_t level = DataManager::gameData().user.level;
  for (const auto& card : Rooms)
    if (card) UnlockRoomCheck(*card, level);
  start_routine(ScrollToStart());
}

std::string RoomsController::UnlockRoomCheck(RoomCardController& card, std::int32_t userLevel) {
  // The unlock level itself is open: with UnlockLevel 5, a user at level 4 sees the lock and "5",
  // a user at level 5 can tap.
  const bool locked = userLevel < card.UnlockLevel;
  if (card.roomLock) card.roomLock->set_active(locked);
  if (locked && card.roomLockText) card.roomLockText->set_text(std::to_string(card.UnlockLevel));
  if (auto* button = card.CardButton()) button->interactable = !locked;
  return locked ? std::string() : card.RoomName;
}

engine::Routine RoomsController::ScrollToStart() {
  // The content's size is read a frame later, once the new cards can count in it; a height of 1000
  // gives an offset of 484.
  co_await engine::next_frame();
  if (scrollContent) scrollContent->set_anchored_position({0, scrollContent->size().y * ScrollOffset});
}

}  // namespace Kavlo::Controllers
