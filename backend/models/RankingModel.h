/*
 * Groups users and rewards into ranking records and past-event records, with a describe overload
 * beside each that lists the fields for serialization. The records own their users by value, so
 * changing a copied ranking leaves the source ranking as it was.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "backend/models/RewardModel.h"
#include "backend/models/UserModel.h"
#include "platform/serialization/field_table.h"
#include "platform/serialization/xsd_text.h"

namespace Kavlo::Models {

struct RankingModel {
  std::vector<UserModel> best;
  std::vector<UserModel> around_me;
  std::optional<std::string> date_of_weekend;
  std::vector<RewardModel> rewards;

  // Vectors compare element by element, so the same users in another order make two rankings
  // unequal.
  bool operator==(const RankingModel&) const = default;
};

constexpr auto describe(std::type_identity<RankingModel>) {
  using R = RankingModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("RankingModel", field("best", &R::best),
                                          field("around_me", &R::around_me),
                                          field("date_of_weekend", &R::date_of_weekend),
                                          field("rewards", &R::rewards));
}

// The winners of one past week.
struct EventHistoryModel {
  // Starts at a fixed minimum rather than the current time, so two default records compare equal.
  tramzo::serialization::DateTime date = tramzo::serialization::kMinDateTime;
  std::vector<UserModel> users;

  bool operator==(const EventHistoryModel&) const = default;
};

constexpr auto describe(std::type_identity<EventHistoryModel>) {
  using R = EventHistoryModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("EventHistoryModel", field("date", &R::date), field("users", &R::users));
}

}  // namespace Kavlo::Models
