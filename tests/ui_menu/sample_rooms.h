#pragma once
// Room kinds as the back end sends them, for the rooms page and the level road.
#include <map>
#include <string>
#include <vector>

#include "backend/models/RoomModel.h"

namespace menu_test {

// Room names as players read them, by room kind.
inline std::string RoomTitle(const std::string& id) {
  static const std::map<std::string, std::string> titles = {{"beginners", "تازه‌کارها"}, {"secret", "آزمایشی"},
                                                            {"rich", "پولدارها"},     {"masters", "استادها"},
                                                            {"solo", "تک‌نفره"}};
  const auto it = titles.find(id);
  return it == titles.end() ? id : it->second;
}

inline Kavlo::Models::RoomModel Room(std::string id, int unlockLevel, int fee, bool hidden = false) {
  Kavlo::Models::RoomModel room;
  room.RoomID = id;
  room.RoomName = "اتاق " + RoomTitle(id);
  room.UnlockLevel = unlockLevel;
  room.Term = "۳ دقیقه، ۴ نفر";
  room.Prize = std::to_string(fee * 4);
  room.Information = "قوانین اتاق " + RoomTitle(id);
  room.Hidden = hidden;
  Kavlo::Models::RoomRulesModel rules;
  rules.JoinGameFee = fee;
  rules.MinCoinForJoin = 500;
  rules.CompetitionTime = 90 + unlockLevel;
  rules.SkipPrice = 20 + unlockLevel;
  room.Rules = rules;
  return room;
}

// Beginners (open), a hidden test room, minimum-balance (fee −1), a level-10 room.
inline std::vector<Kavlo::Models::RoomModel> SampleRooms() {
  return {Room("beginners", 1, 100), Room("secret", 1, 50, true), Room("rich", 5, -1), Room("masters", 10, 1000)};
}

}  // namespace menu_test
