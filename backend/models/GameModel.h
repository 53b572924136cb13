/*
 * Describes one match: its two players, their scores, colours and avatars, whose turn it is and
 * how it ended. The struct only stores state and enforces no link between its members, so code
 * that changes one flag must keep the related ones consistent itself. describe() lists every
 * member for the serializer, with several keys that differ from the member names.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "backend/models/AvatarModel.h"
#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// A turn-based game between two players; kept in the session file only.
struct GameModel {
  std::int32_t id = 0;
  bool turn = false;
  bool isFinished = false;
  // Independent of isFinished as far as this record goes; setting one does not set the other.
  bool finishedByTime = false;
  std::optional<std::string> remindingTime;
  std::optional<std::string> firstPlayer;
  std::optional<std::string> secondPlayer;
  std::int32_t firstPlayerScore = 0;
  std::int32_t secondPlayerScore = 0;
  // The leading :: is required. Inside Kavlo::Models a bare Models would resolve to Kavlo::Models,
  // not to the global Models namespace that holds AvatarModel.
  std::optional<::Models::AvatarModel> firstPlayerAvatar;
  std::optional<::Models::AvatarModel> secondPlayerAvatar;
  std::int32_t firstPlayerId = 0;
  // The second player's colour is declared before the first's, and both have the same type.
  // Positional initialization in first-then-second order would swap them without a compile error,
  // so assign by name.
  std::optional<std::string> secondPlayerColor;
  std::optional<std::string> firstPlayerColor;
  std::int32_t secondPlayerId = 0;
  std::optional<std::string> user_rewards;
  std::int32_t coin = 0;
  bool isFriendly = false;
  std::int32_t currentSet = 0;
  bool isBot = false;

  bool operator==(const GameModel&) const = default;
};

constexpr auto describe(std::type_identity<GameModel>) {
  using R = GameModel;
  using tramzo::serialization::field;
  // Keys that can't be guessed from the members are "game_id" for id, "remind_time" for
  // remindingTime and "with_bot" for isBot. The avatar keys also end in "_items".
  return tramzo::serialization::record<R>(
      "GameModel", field("id", "game_id", &R::id), field("turn", &R::turn),
      field("isFinished", "is_finished", &R::isFinished),
      field("finishedByTime", "finished_by_time", &R::finishedByTime),
      field("remindingTime", "remind_time", &R::remindingTime), field("firstPlayer", "first_player", &R::firstPlayer),
      field("secondPlayer", "second_player", &R::secondPlayer),
      field("firstPlayerScore", "first_player_score", &R::firstPlayerScore),
      field("secondPlayerScore", "second_player_score", &R::secondPlayerScore),
      field("firstPlayerAvatar", "first_player_avatar_items", &R::firstPlayerAvatar),
      field("secondPlayerAvatar", "second_player_avatar_items", &R::secondPlayerAvatar),
      field("firstPlayerId", "first_player_id", &R::firstPlayerId),
      field("secondPlayerColor", "second_player_color", &R::secondPlayerColor),
      field("firstPlayerColor", "first_player_color", &R::firstPlayerColor),
      field("secondPlayerId", "second_player_id", &R::secondPlayerId), field("user_rewards", &R::user_rewards),
      field("coin", &R::coin), field("isFriendly", "is_friendly", &R::isFriendly),
      field("currentSet", "current_set", &R::currentSet), field("isBot", "with_bot", &R::isBot));
}

}  // namespace Kavlo::Models
