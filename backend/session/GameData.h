#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backend/models/ChallengeModel.h"
#include "backend/models/ConfigModel.h"
#include "backend/models/GameModel.h"
#include "backend/models/InfoModel.h"
#include "backend/models/LocalDataModel.h"
#include "backend/models/MessageModel.h"
#include "backend/models/MiniGameTypeModel.h"
#include "backend/models/ProductModel.h"
#include "backend/models/RankingModel.h"
#include "backend/models/RoomModel.h"
#include "backend/models/UserModel.h"
#include "platform/serialization/field_table.h"

namespace Kavlo::Helpers {

// The session: the signed-in player, device-only state and what the back end last sent.
// Features change it in place and then Save() the whole record to "data.xml".
class GameData {
 public:
  // The session file: the engine's persistent data folder joined with "data.xml". Empty until
  // first needed; tests and tools may set it.
  static std::filesystem::path path;

  Kavlo::Models::InfoModel information;
  Kavlo::Models::LocalDataModel localData;
  Kavlo::Models::UserModel user;
  ::Models::ChallengeModel challenge;
  Kavlo::Models::RemoteConfigModel remoteConfigs;
  std::vector<std::vector<Kavlo::Models::GameModel>> GameList;
  std::vector<Kavlo::Models::EventHistoryModel> EventHistory;
  std::vector<Kavlo::Models::ProductsListModel> Products;
  std::vector<Kavlo::Models::ProductModel> SpecialOffers;
  std::vector<Kavlo::Models::ProductModel> pencils;
  Kavlo::Models::ConfigModel config;
  Kavlo::Models::RankingModel RankingAll;
  Kavlo::Models::RankingModel RankingWeekly;
  std::vector<Kavlo::Models::MiniGameTypeModel> miniGameTypes;
  std::vector<std::string> gameRules;
  std::vector<Kavlo::Models::SavedMiniGameAverageModel> savedMiniGameAverage;
  std::vector<std::int32_t> friendlyGames;
  std::vector<std::vector<::Models::AvatarItemModel>> AvatarObj;
  std::vector<Kavlo::Models::RoomModel> Rooms;
  std::vector<Kavlo::Models::ProductModel> avatars;
  std::vector<Kavlo::Models::MessageModel> adminMessages;

  // Writes the whole record to `path` so that the file holds either the previous session or
  // this one, even if the app dies or the phone loses power mid-write. Raises
  // std::system_error when the file cannot be written; the previous file then stays.
  void Save() const;

  // Reads the session from `path`. A missing, truncated or invalid file gives a new default
  // record, made the session and saved (an unreadable file is first kept aside as
  // "data.xml.unreadable").
  static GameData Load();

  // The first mini-game of the session's catalogue whose id is `id` (when `id` is not -1) or
  // whose brain type and mini-game type are both the given ones (when neither is -1).
  static const Kavlo::Models::MiniGameTypeModel* getMiniGameTypeInfo(std::int32_t id, std::int32_t brainType,
                                                                      std::int32_t minigameType);

  // The session file's text and back; FromXml raises tramzo::serialization::ParseError.
  std::string ToXml() const;
  static GameData FromXml(std::string_view text);

  static const std::filesystem::path& FilePath();

  bool operator==(const GameData&) const = default;
};

constexpr auto describe(std::type_identity<GameData>) {
  using R = GameData;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "Data", field("Information", &R::information), field("LocalData", &R::localData), field("User", &R::user),
      field("challenge", &R::challenge), field("RemoteConfigs", &R::remoteConfigs),
      field("GameList", &R::GameList), field("EventHistory", &R::EventHistory), field("products", &R::Products),
      field("item_packs", &R::SpecialOffers), field("pencils", &R::pencils), field("Config", &R::config),
      field("RankingAll", &R::RankingAll), field("RankingWeekly", &R::RankingWeekly),
      field("MiniGameTypes", &R::miniGameTypes).items("MiniGame"), field("GameRules", &R::gameRules).items("Rule"),
      field("MiniGamesAverages", &R::savedMiniGameAverage).items("SavedMiniGameAverage"),
      field("FriendlyGames", &R::friendlyGames).items("GameID"), field("AvatarObj", &R::AvatarObj),
      field("rooms", &R::Rooms), field("Avatars", &R::avatars), field("admin_messages", &R::adminMessages));
}

}  // namespace Kavlo::Helpers
