/*
 * Defines the record of a challenge together with its serialization table. Rewards and leaderboard
 * rows are nested records with types from other model headers, so a change to those types changes
 * this record too.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/models/RewardModel.h"
#include "backend/models/UserModel.h"
#include "platform/serialization/field_table.h"

namespace Models {

// The current challenge: a timed event with medals and its own leaderboard.
struct ChallengeModel {
  std::int32_t id = 0;
  std::int32_t game = 0;
  // Held as text; nothing here parses it or checks that it is a date.
  std::optional<std::string> end_date;
  std::optional<std::string> mainIcon;
  std::optional<std::string> help;
  std::optional<std::string> back_icon;
  // A plain list, so "no rewards" and "rewards not given" both appear as an empty list. The same
  // goes for medals and records.
  std::vector<Kavlo::Models::RewardModel> rewards;
  std::optional<std::string> name;
  std::vector<std::string> medals;
  std::optional<std::string> scoreText;
  std::int32_t type = 0;
  std::int32_t userRank = 0;
  float userScore = 0;
  std::vector<Kavlo::Models::UserModel> records;
  std::int32_t coinRequired = 0;
  // Optional, unlike userScore and userRank, which start at 0: here "no score" and a score of 0
  // stay distinct.
  std::optional<std::int32_t> currentScore;
  std::int32_t numOfTry = 0;
  std::optional<std::string> front_color;
  std::optional<std::string> back_color1;
  bool change_menu_style = false;
  std::optional<std::string> back_color2;

  // Lists are compared element by element in order, so the same records in another order count as
  // a difference. It relies on RewardModel and UserModel being comparable themselves.
  bool operator==(const ChallengeModel&) const = default;
};

constexpr auto describe(std::type_identity<ChallengeModel>) {
  using R = ChallengeModel;
  using tramzo::serialization::field;
  // A field with one string is a member already named in the second, snake-case style, such as
  // end_date; the others give both names.
  return tramzo::serialization::record<R>(
      "ChallengeModel", field("id", &R::id), field("game", &R::game), field("end_date", &R::end_date),
      field("mainIcon", "main_icon", &R::mainIcon), field("help", &R::help), field("back_icon", &R::back_icon),
      field("rewards", &R::rewards), field("name", &R::name), field("medals", &R::medals),
      field("scoreText", "score_text", &R::scoreText), field("type", &R::type),
      field("userRank", "user_rank", &R::userRank), field("userScore", "user_score", &R::userScore),
      field("records", &R::records), field("coinRequired", "coin_required", &R::coinRequired),
      field("currentScore", "current_score", &R::currentScore), field("numOfTry", "num_of_try", &R::numOfTry),
      field("front_color", &R::front_color), field("back_color1", &R::back_color1),
      field("change_menu_style", &R::change_menu_style), field("back_color2", &R::back_color2));
}

}  // namespace Models
