/*
 * Assembles a profile page from the player's user record, mini-game averages, match results, coins
 * and medals. The parts are stored by value, so their full definitions must be included; forward
 * declarations would not be enough.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "backend/models/MiniGameTypeModel.h"
#include "backend/models/RewardModel.h"
#include "backend/models/UserModel.h"
#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// Match results of a player, as shares.
struct GameInfo {
  // Three separate floats; nothing here checks that they add up to a whole.
  float winners = 0;
  float losers = 0;
  float equals = 0;

  bool operator==(const GameInfo&) const = default;
};

constexpr auto describe(std::type_identity<GameInfo>) {
  using R = GameInfo;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("GameInfo", field("winners", &R::winners), field("losers", &R::losers),
                                          field("equals", &R::equals));
}

// Another player's profile page.
struct PersonalModel {
  std::optional<UserModel> userProfile;
  std::vector<MiniGameTypeModel> minigames_averages;
  // An empty optional means the reply held no results, while a present GameInfo may still be all
  // zeros. Test the optional before showing shares.
  std::optional<GameInfo> gameinfo;
  std::int32_t coin = 0;
  std::vector<::Models::MedalModel> medals;

  bool operator==(const PersonalModel&) const = default;
};

constexpr auto describe(std::type_identity<PersonalModel>) {
  using R = PersonalModel;
  using tramzo::serialization::field;
  // The averages come from "minigames_average_time" and the match results from "user_games_info",
  // neither of which matches its member name.
  return tramzo::serialization::record<R>(
      "PersonalModel", field("userProfile", "user_profile", &R::userProfile),
      field("minigames_averages", "minigames_average_time", &R::minigames_averages),
      field("gameinfo", "user_games_info", &R::gameinfo), field("coin", &R::coin), field("medals", &R::medals));
}

}  // namespace Kavlo::Models
