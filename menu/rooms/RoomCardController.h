#pragma once
// One card of the rooms page: a room kind's name, fee, prize and picture, its lock, and the
// tap that picks it for matchmaking.
#include <cstdint>
#include <string>

#include "backend/models/RoomModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class RoomCardController : public engine::Component {
 public:
  static constexpr const char* InfoTitle = "اطلاعات این اتاق";
  static constexpr const char* InfoButton = "ﻪﻠﺣ";
  static constexpr const char* TwiceTheEntry = "ورودی 2 ×";
  static constexpr const char* MinimumCoins = "حداقل سکه:";
  static constexpr const char* EnterTheGame = "ورود به بازی:";
  static constexpr const char* CoinSprite = "<sprite=1>";
  static constexpr const char* NotEnoughCoinEvent = "Rooms:NotEnoughCoin:";
  // A fee of −1 means the room asks for a minimum balance instead.
  static constexpr std::int32_t NoFixedFee = -1;
  static constexpr float ImageFadeSeconds = 0.5f;

  engine::ui::Text* nameText = nullptr;
  engine::ui::Text* prizeAmountText = nullptr;
  engine::ui::Text* termText = nullptr;
  engine::ui::Text* buttonText = nullptr;
  engine::ui::Text* entryFeeText = nullptr;
  engine::ui::Image* roomImage = nullptr;
  engine::ui::Button* infoBtn = nullptr;
  engine::Node* roomLock = nullptr;
  engine::ui::Text* roomLockText = nullptr;

  std::int32_t UnlockLevel = 0;
  std::string RoomName;

  void SetRoomCard(const Kavlo::Models::RoomModel& room);
  // The card's tap: too few coins shows the notice, else the room kind goes to matchmaking.
  void CheckEntry();
  // Loads a picture by address into `image`, fading it in (through the image cache).
  static void DownloadImage(const std::string& url, engine::ui::Image& image);

  // The tap target on the card's root.
  engine::ui::Button* CardButton() const;
  const std::string& RoomID() const { return _roomID; }
  std::int32_t EntryFee() const { return _entryFee; }
  std::int32_t CompetitionTime() const { return _competitionTime; }
  std::int32_t SkipPrice() const { return _skipPrice; }
  const std::string& Information() const { return _information; }

  static void reflect(engine::Reflection<RoomCardController>& r);

 private:
  void ShowInformation();

  std::string _roomID;
  std::int32_t _entryFee = 24;
  std::int32_t _competitionTime = 60;
  std::int32_t _skipPrice = 12;
  std::string _information;
};

}  // namespace Kavlo::Controllers
