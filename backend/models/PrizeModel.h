/*
 * Groups the replies about rewards and progress: prizes with their items, claim results, level-ups
 * and the version check. PrizeModel holds a list of PrizeItem, while LevelUpModel holds one
 * optional RewardModel from another header. Several records share member names such as status and
 * id but give them different types, so a body must be read as the record that belongs to its
 * request.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/models/RewardModel.h"
#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

struct PrizeItem {
  std::optional<std::string> type;
  std::int32_t amount = 0;

  bool operator==(const PrizeItem&) const = default;
};

constexpr auto describe(std::type_identity<PrizeItem>) {
  using R = PrizeItem;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("PrizeItem", field("type", &R::type), field("amount", &R::amount));
}

// A prize granted by a prize code or forced by the initial data.
struct PrizeModel {
  // Text here, whereas the id of VersionModel below is an integer.
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> description;
  // Read from "items", not "prizes"; inside InitialModel the key "prizes" names the list of whole
  // PrizeModel objects.
  std::vector<PrizeItem> prizes;

  bool operator==(const PrizeModel&) const = default;
};

constexpr auto describe(std::type_identity<PrizeModel>) {
  using R = PrizeModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("PrizeModel", field("id", &R::id), field("title", &R::title),
                                          field("description", &R::description),
                                          field("prizes", "items", &R::prizes));
}

// Reply of the free-coin and video-reward claims.
struct DailyPrizeModel {
  std::optional<std::string> status;
  std::optional<std::string> description;
  std::optional<std::string> prize;

  bool operator==(const DailyPrizeModel&) const = default;
};

constexpr auto describe(std::type_identity<DailyPrizeModel>) {
  using R = DailyPrizeModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("DailyPrizeModel", field("status", &R::status),
                                          field("description", &R::description), field("prize", &R::prize));
}

// Reply of the level-up request.
struct LevelUpModel {
  // A bool, while KavloModel and DailyPrizeModel have text under the same key. An error body with
  // a text status therefore raises ParseError when read as LevelUpModel, so read it as KavloModel
  // instead.
  bool status = false;
  std::optional<std::string> description;
  // Comes from the key "lvl".
  std::int32_t level = 0;
  std::int32_t xp = 0;
  std::int32_t nextXp = 0;
  std::optional<RewardModel> rewards;

  bool operator==(const LevelUpModel&) const = default;
};

constexpr auto describe(std::type_identity<LevelUpModel>) {
  using R = LevelUpModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("LevelUpModel", field("status", &R::status),
                                          field("description", &R::description), field("level", "lvl", &R::level),
                                          field("xp", &R::xp), field("nextXp", "next_xp", &R::nextXp),
                                          field("rewards", &R::rewards));
}

// Reply of the version check.
struct VersionModel {
  std::int32_t id = 0;
  // Kept as text, so comparing with < goes character by character: "1.10" sorts before "1.9".
  // Split it into numbers to find the newer version.
  std::optional<std::string> versionNumber;
  std::optional<std::string> description;
  std::optional<std::string> link;
  std::optional<std::string> link2;
  // A reply without this key counts as an optional update.
  bool mandatory = false;

  bool operator==(const VersionModel&) const = default;
};

constexpr auto describe(std::type_identity<VersionModel>) {
  using R = VersionModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("VersionModel", field("id", &R::id),
                                          field("versionNumber", "version_number", &R::versionNumber),
                                          field("description", &R::description), field("link", "app_link", &R::link),
                                          field("link2", "app_link2", &R::link2), field("mandatory", &R::mandatory));
}

}  // namespace Kavlo::Models
