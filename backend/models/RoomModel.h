/*
 * Describes rooms and their rules as value records whose members are listed by describe for
 * serialization. A room embeds its rules by value, so RoomRulesModel has to be complete before
 * RoomModel. Both describe overloads give each field two names, the member's own and a lower-case
 * one with underscores, and these lists must be kept in step with the members.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

struct RoomRulesModel {
  std::int32_t SkipPrice = 0;
  std::int32_t FinalPoint = 0;
  std::int32_t JoinGameFee = 0;
  bool SkipIsEnable = false;
  std::int32_t CompetitionTime = 0;
  std::int32_t MinCoinForJoin = 0;
  std::int32_t ReconnectingTime = 0;
  std::int32_t BotJoinWaitTime = 0;

  bool operator==(const RoomRulesModel&) const = default;
};

constexpr auto describe(std::type_identity<RoomRulesModel>) {
  using R = RoomRulesModel;
  using tramzo::serialization::field;
  // A member left out here would still take part in ==, but a walk over the fields would not see
  // it.
  return tramzo::serialization::record<R>(
      "RoomRulesModel", field("SkipPrice", "skip_price", &R::SkipPrice),
      field("FinalPoint", "final_point", &R::FinalPoint), field("JoinGameFee", "join_game_fee", &R::JoinGameFee),
      field("SkipIsEnable", "skip_is_enable", &R::SkipIsEnable),
      field("CompetitionTime", "competition_time", &R::CompetitionTime),
      field("MinCoinForJoin", "min_coin_for_join", &R::MinCoinForJoin),
      field("ReconnectingTime", "reconnecting_time", &R::ReconnectingTime),
      field("BotJoinWaitTime", "bot_join_wait_time", &R::BotJoinWaitTime));
}

// A kind of room a player can be matched into.
struct RoomModel {
  std::optional<std::string> RoomID;
  std::int32_t UnlockLevel = 0;
  std::optional<std::string> Image;
  std::optional<std::string> RoomName;
  // Without a value the room has no rules, which differs from rules whose numbers are all 0; test
  // it before reading a rule.
  std::optional<RoomRulesModel> Rules;
  std::optional<std::string> Prize;
  std::optional<std::string> Information;
  std::optional<std::string> Term;
  bool Hidden = false;

  // Two rooms with the same RoomID are unequal if any other member differs.
  bool operator==(const RoomModel&) const = default;
};

constexpr auto describe(std::type_identity<RoomModel>) {
  using R = RoomModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "RoomModel", field("RoomID", "room_id", &R::RoomID), field("UnlockLevel", "unlock_level", &R::UnlockLevel),
      field("Image", "image", &R::Image), field("RoomName", "room_name", &R::RoomName),
      field("Rules", "rules", &R::Rules), field("Prize", "prize", &R::Prize),
      field("Information", "information", &R::Information), field("Term", "term", &R::Term),
      field("Hidden", "hidden", &R::Hidden));
}

}  // namespace Kavlo::Models
