/*
 * Models what a player can be given as nested value records: an event row may hold a reward, and a
 * reward may hold a medal. Both links are optional, so an absent reward or medal stays distinct
 * from one filled with zeros. The describe overloads list the fields for serialization, and the
 * medal's lives in a different namespace from the others because its type does.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serialization/field_table.h"

namespace Models {

struct MedalModel {
  std::int32_t game = 0;
  std::int32_t total = 0;
  std::optional<std::string> medalUrl;
  std::optional<std::string> extraData;

  bool operator==(const MedalModel&) const = default;
};

constexpr auto describe(std::type_identity<MedalModel>) {
  using R = MedalModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("MedalModel", field("game", &R::game), field("total", &R::total),
                                          field("medalUrl", "medal_url", &R::medalUrl),
                                          field("extraData", "extra_data", &R::extraData));
}

}  // namespace Models

namespace Kavlo::Models {

struct RewardModel {
  std::int32_t coin = 0;
  std::int32_t xp = 0;
  float score = 0;
  std::optional<std::string> sundry;
  // The leading :: is required: inside Kavlo::Models a plain Models:: would resolve to
  // Kavlo::Models, which has no MedalModel.
  std::optional<::Models::MedalModel> medal;
  std::vector<std::int32_t> unLockedGames;

  // The score is compared exactly, with no tolerance, so a rounding difference makes two rewards
  // unequal.
  bool operator==(const RewardModel&) const = default;
};

constexpr auto describe(std::type_identity<RewardModel>) {
  using R = RewardModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("RewardModel", field("coin", &R::coin), field("xp", &R::xp),
                                          field("score", &R::score), field("sundry", &R::sundry),
                                          field("medal", &R::medal),
                                          field("unLockedGames", "unlocked_games", &R::unLockedGames));
}

// One row of the rewards paid at the end of an event.
struct eventRewardsModel {
  float score = 0;
  std::optional<std::string> extraData;
  std::int32_t type = 0;
  std::int32_t rank = 0;
  std::optional<RewardModel> reward;

  bool operator==(const eventRewardsModel&) const = default;
};

constexpr auto describe(std::type_identity<eventRewardsModel>) {
  using R = eventRewardsModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("eventRewardsModel", field("score", &R::score),
                                          field("extraData", "extra_data", &R::extraData),
                                          field("type", &R::type), field("rank", &R::rank),
                                          field("reward", &R::reward));
}

}  // namespace Kavlo::Models
