/*
 * Gathers the whole start-up reply into one object: the catalogue, settings, player, shop lists,
 * rooms, messages and prizes. Reading it descends into the nested records, each of which has its
 * own table of keys. Single blocks are optionals and must be tested before use, while lists are
 * simply empty when the reply lacks them. The struct lives in the global namespace, unlike most of
 * the records it contains.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "backend/models/ChallengeModel.h"
#include "backend/models/ConfigModel.h"
#include "backend/models/InfoModel.h"
#include "backend/models/MessageModel.h"
#include "backend/models/MiniGameTypeModel.h"
#include "backend/models/PrizeModel.h"
#include "backend/models/ProductModel.h"
#include "backend/models/RewardModel.h"
#include "backend/models/RoomModel.h"
#include "backend/models/UserModel.h"
#include "platform/serialization/field_table.h"

// Reply of the initial data: everything the menu needs at start-up.
struct InitialModel {
  std::vector<Kavlo::Models::MiniGameTypeModel> miniGameTypes;
  // When the block is absent there is no ConfigModel at all, so its built-in defaults, such as the
  // 10 second room timeout, apply only if the caller creates one, for instance with value_or.
  std::optional<Kavlo::Models::ConfigModel> config;
  std::optional<Kavlo::Models::UserModel> user;
  bool payDailyPrize = false;
  std::optional<Kavlo::Models::InfoModel> extraData;
  std::vector<Kavlo::Models::eventRewardsModel> event_rewards;
  std::vector<std::string> gameRules;
  std::vector<Kavlo::Models::ProductsListModel> products;
  std::vector<Kavlo::Models::ProductModel> specialOffers;
  std::vector<Kavlo::Models::ProductModel> avatars;
  // Models:: needs no leading :: here because the struct is in the global namespace, where the
  // name can only mean the global Models.
  std::optional<Models::ChallengeModel> challenge;
  std::vector<Kavlo::Models::RoomModel> Rooms;
  std::vector<Kavlo::Models::MessageModel> adminMessages;
  std::vector<Kavlo::Models::PrizeModel> prizes;
  std::vector<Kavlo::Models::ProductModel> pencils;
  // The avatar parts on sale, one list per part in the editor's tab order.
  std::vector<std::vector<::Models::AvatarItemModel>> AvatarObj;

  bool operator==(const InitialModel&) const = default;
};

// Declared in the global namespace to match InitialModel; moved into Kavlo::Models, it would no
// longer be found through its argument.
constexpr auto describe(std::type_identity<InitialModel>) {
  using R = InitialModel;
  using tramzo::serialization::field;
  // The shop lists share one element type, so only the key separates them: specialOffers comes
  // from "item_packs", while avatars and pencils use their own names.
  return tramzo::serialization::record<R>(
      "InitialModel", field("miniGameTypes", "mini_games", &R::miniGameTypes), field("config", &R::config),
      field("user", &R::user), field("payDailyPrize", "pay_daily_prize", &R::payDailyPrize),
      field("extraData", "extra_data", &R::extraData), field("event_rewards", &R::event_rewards),
      field("gameRules", "game_rules", &R::gameRules), field("products", &R::products),
      field("specialOffers", "item_packs", &R::specialOffers), field("avatars", &R::avatars),
      field("challenge", &R::challenge), field("Rooms", "rooms", &R::Rooms),
      field("adminMessages", "admin_messages", &R::adminMessages), field("prizes", &R::prizes),
      field("pencils", &R::pencils), field("AvatarObj", "avatar_obj", &R::AvatarObj));
}
