#pragma once
// The rooms page: one card per room kind of the session, locked below its unlock level.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"
#include "menu/rooms/RoomCardController.h"

namespace Kavlo::Controllers {

class RoomsController : public engine::Component {
 public:
  // How far down the list the page opens, as a share of the content's height.
  static constexpr float ScrollOffset = 0.484f;

  engine::Node* roomsContainer = nullptr;
  std::shared_ptr<const engine::Prefab> roomTemplate;
  engine::ui::RectTransform* scrollContent = nullptr;

  // The cards of the page built last (a card that went away reads as null).
  static std::vector<engine::Weak<RoomCardController>> Rooms;

  void start() override;
  // Builds a card for every room kind that is not hidden and applies the locks.
  void InitializeRooms();
  // Lock display for `userLevel`; the room's name when it is open, else "".
  static std::string UnlockRoomCheck(RoomCardController& card, std::int32_t userLevel);

  static void reflect(engine::Reflection<RoomsController>& r);

 private:
  engine::Routine ScrollToStart();
};

}  // namespace Kavlo::Controllers
