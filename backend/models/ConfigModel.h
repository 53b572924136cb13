/*
 * Holds the game's prices, prizes, limits and room settings, and separately one value of remote
 * configuration. Each struct is plain data, and the describe() beside it ties the members to the
 * names used in the serialized text. A reply is read by starting from a default-built record and
 * filling in the keys that are present, so each initializer here is the value in force when its
 * key is absent. A new setting therefore needs both a member and a table entry: without the entry
 * it still takes part in comparison but is never read.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/models/RewardModel.h"
#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// Settings the back end sends with the initial data. Prices and amounts in coins, times in
// the unit each using screen gives; the room values are seconds and tries.
struct ConfigModel {
  std::int32_t competitionTime = 0;
  std::int32_t costUnlimitedGame = 0;
  std::int32_t costUnlimitedTime = 0;
  std::int32_t costExtraGame = 0;
  std::int32_t costFriendlyGame = 0;
  std::int32_t prizeEmail = 0;
  std::int32_t prizeMobile = 0;
  std::int32_t costInfoRival = 0;
  std::int32_t costRivalTime = 0;
  std::int32_t rivalTimeLevel = 0;
  std::int32_t costTryAgain = 0;
  std::int32_t costLockOwn = 0;
  // Text, unlike the e-mail and mobile prizes above, which are numbers. An empty optional means
  // that no value was set, which differs from a present but empty string.
  std::optional<std::string> prizeDaily;
  std::int32_t changeOfferGame = 0;
  std::int32_t maxAliveTime = 0;
  std::int32_t maxActiveGames = 0;
  // The length is whatever the reply holds and is zero by default, so check the size before
  // indexing.
  std::vector<std::int32_t> costOfChangingMiniGameSuggestion;
  // The key is "banner_img", and the link below uses "banner_link". The two are independent
  // optionals, so one can be set without the other.
  std::optional<std::string> NativeUrl;
  std::optional<std::string> NativeLink;
  std::int32_t CoinEarningWithVideoTime = 0;
  std::int32_t CoinEarningWithVideoAmount = 0;
  // Read from "free_coin_earning", without a time suffix, while the amount below uses
  // "free_coin_earning_amount". The near-identical keys are easy to swap in the table, and since
  // both members are integers the compiler would not notice.
  std::int32_t FreeCoinEarningTime = 0;
  std::int32_t FreeCoinEarningAmount = 0;
  std::int32_t CostHelpFreezeTime = 0;
  std::int32_t CostHelpDecreaseWrongTime = 0;
  float HelpFreezeTimeSecond = 0;
  float HelpHelpDecreaseWrongTimeRatio = 0;
  std::int32_t numOfFreeTryLockedGames = 0;
  std::int32_t costOfTryLockedGames = 0;
  // A list read from "prize_of_inviter", whereas prizeOfSetInviter below is a single optional
  // reward read from "prize_of_invited". The two differ in shape, so a JSON array fits only the
  // first.
  std::vector<RewardModel> prizeOfInviteFirend;
  std::optional<RewardModel> prizeOfSetInviter;
  std::int32_t maxFreeTryChallenge = 0;
  std::int32_t JoinGameFee = 0;
  std::int32_t SkipPrice = 0;
  std::int32_t TotalFreeUsernameModifyChances = 0;
  std::int32_t UsernameModificationFee = 0;
  // The three room values have working defaults instead of zero. For example, a config holding
  // only "room_reconnect_max_try": 5 gives a connection timeout of 10, a reconnect timeout of 2
  // and 5 tries. A zero that is sent explicitly does replace the default.
  std::int32_t RoomConnectionTimeout = 10;
  std::int32_t RoomReconnectTimeout = 2;
  std::int32_t RoomReconnectMaxTry = 3;
  std::int32_t defaultPenID = 0;

  bool operator==(const ConfigModel&) const = default;
};

// The type_identity argument is only a tag, so the table can be obtained without building a
// ConfigModel. Argument-dependent lookup also searches the namespace of the tagged type, which is
// why this overload must stay in the same namespace as the struct.
constexpr auto describe(std::type_identity<ConfigModel>) {
  using R = ConfigModel;
  using tramzo::serialization::field;
  // Where an entry has two strings, the first is the member's own name and the second the key in
  // the text. An entry with one string uses that name for both. Renaming a member is harmless as
  // long as the key string stays the same.
  return tramzo::serialization::record<R>(
      "ConfigModel", field("competitionTime", "competition_time", &R::competitionTime),
      field("costUnlimitedGame", "cost_unlimited_game", &R::costUnlimitedGame),
      field("costUnlimitedTime", "cost_unlimited_time", &R::costUnlimitedTime),
      field("costExtraGame", "cost_extra_game", &R::costExtraGame),
      field("costFriendlyGame", "cost_friendly_game", &R::costFriendlyGame),
      field("prizeEmail", "prize_email", &R::prizeEmail), field("prizeMobile", "prize_mobile", &R::prizeMobile),
      field("costInfoRival", "cost_info_rival", &R::costInfoRival),
      field("costRivalTime", "cost_rival_time", &R::costRivalTime),
      field("rivalTimeLevel", "rival_time_level", &R::rivalTimeLevel),
      field("costTryAgain", "cost_try_again", &R::costTryAgain),
      field("costLockOwn", "cost_lock_own", &R::costLockOwn), field("prizeDaily", "prize_daily", &R::prizeDaily),
      field("changeOfferGame", "change_offer_game", &R::changeOfferGame),
      field("maxAliveTime", "max_alive_time", &R::maxAliveTime),
      field("maxActiveGames", "max_active_games", &R::maxActiveGames),
      field("costOfChangingMiniGameSuggestion", "cost_of_changing_mini_game_suggestion",
            &R::costOfChangingMiniGameSuggestion),
      field("NativeUrl", "banner_img", &R::NativeUrl), field("NativeLink", "banner_link", &R::NativeLink),
      field("CoinEarningWithVideoTime", "coin_earning_with_video_time", &R::CoinEarningWithVideoTime),
      field("CoinEarningWithVideoAmount", "coin_earning_with_video_amount", &R::CoinEarningWithVideoAmount),
      field("FreeCoinEarningTime", "free_coin_earning", &R::FreeCoinEarningTime),
      field("FreeCoinEarningAmount", "free_coin_earning_amount", &R::FreeCoinEarningAmount),
      field("CostHelpFreezeTime", "cost_help_freeze_time", &R::CostHelpFreezeTime),
      field("CostHelpDecreaseWrongTime", "cost_help_decrease_wrong_time", &R::CostHelpDecreaseWrongTime),
      field("HelpFreezeTimeSecond", "help_freeze_time_second", &R::HelpFreezeTimeSecond),
      field("HelpHelpDecreaseWrongTimeRatio", "help_help_decrease_wrong_time_ratio",
            &R::HelpHelpDecreaseWrongTimeRatio),
      field("numOfFreeTryLockedGames", "num_of_free_try_locked_games", &R::numOfFreeTryLockedGames),
      field("costOfTryLockedGames", "cost_of_try_locked_games", &R::costOfTryLockedGames),
      field("prizeOfInviteFirend", "prize_of_inviter", &R::prizeOfInviteFirend),
      field("prizeOfSetInviter", "prize_of_invited", &R::prizeOfSetInviter),
      field("maxFreeTryChallenge", "max_free_try_challenge", &R::maxFreeTryChallenge),
      field("JoinGameFee", "join_game_fee", &R::JoinGameFee), field("SkipPrice", "skip_price", &R::SkipPrice),
      field("TotalFreeUsernameModifyChances", "free_username_modify_chances", &R::TotalFreeUsernameModifyChances),
      field("UsernameModificationFee", "username_modification_fee", &R::UsernameModificationFee),
      field("RoomConnectionTimeout", "room_connection_timeout", &R::RoomConnectionTimeout),
      field("RoomReconnectTimeout", "room_reconnect_timeout", &R::RoomReconnectTimeout),
      field("RoomReconnectMaxTry", "room_reconnect_max_try", &R::RoomReconnectMaxTry),
      field("defaultPenID", "default_pencil_id", &R::defaultPenID));
}

// Remote configuration values; set from the analytics service's "scoring_type" at start-up.
struct RemoteConfigModel {
  // Zero until something sets it, so a value that was never set cannot be told from a real zero.
  std::int32_t scoringMethod = 0;

  bool operator==(const RemoteConfigModel&) const = default;
};

constexpr auto describe(std::type_identity<RemoteConfigModel>) {
  using R = RemoteConfigModel;
  using tramzo::serialization::field;
  // The table knows this value only as "scoringMethod". A JSON body with "scoring_type" would
  // count as an unknown key and leave the member at 0, so the analytics value has to be assigned
  // directly.
  return tramzo::serialization::record<R>("RemoteConfigModel", field("scoringMethod", &R::scoringMethod));
}

}  // namespace Kavlo::Models
