/*
 * Keeps what the device remembers between runs: sound choices, counters, reward timers, server
 * addresses and lists of pending sets and games. Some defaults are deliberately not zero or false,
 * so that a first run starts with sound and music on. The two timers start at the moment of
 * construction, which makes a fresh record depend on the clock. Its table uses one name per entry,
 * with no separate snake_case keys.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serialization/field_table.h"
#include "platform/serialization/xsd_text.h"

namespace Kavlo::Models {

using tramzo::serialization::DateTime;

// Device-only state, never sent to the back end.
struct LocalDataModel {
  std::optional<std::string> lastDateOfShowingUpdateDialog;
  std::optional<std::string> lastLoginDate;
  std::int32_t numberOfDaysLoggedIn = 0;
  std::int32_t NumberOfStartedGames = 0;
  std::int32_t NumberOfFinishedGames = 0;
  bool firebaseDisabled = false;
  bool isMusicOn = true;
  bool isSoundOn = true;
  std::int32_t NumberOfFreeCoins = 0;
  std::int32_t NumberOfADRewards = 0;
  // Evaluated anew for each object, so the free coin is due at once on a fresh record. The video
  // timer below makes its own clock call just after this one, and the two values may differ
  // slightly.
  DateTime NextTimeToEarnFreeCoin = tramzo::serialization::utc_now();
  DateTime nextTimeToSeeVideoAd = tramzo::serialization::utc_now();
  std::optional<std::string> DjangoServerAddress;
  std::optional<std::string> NodeJsServerAddress;
  // True by default, as are the music, sound and wantShowRatings switches; a stored record that
  // lacks the key keeps it true.
  bool readFromRemoteConfig = true;
  std::int32_t lastChallengeSeen = 0;
  // The table names this list and the next two with a capital first letter, as in
  // "NotStartedSets". That spelling, not the member's, is what stored text has to match.
  std::vector<std::int32_t> notStartedSets;
  std::vector<std::int32_t> notFinishedSets;
  std::vector<std::int32_t> withoutRivalGames;
  std::optional<std::string> customId;
  std::int32_t previousRank = 0;
  std::int32_t previousWeeklyRank = 0;
  std::int32_t numberOfFinishedSet = 0;
  bool wantShowRatings = true;
  bool tutorialIsCompleted = false;
  std::int32_t CallBackNotification = 0;
  std::vector<std::int32_t> readedMessages;

  // Two default-built records can compare unequal because their timers hold different times. To
  // test for changes, compare with a saved copy, not with a new LocalDataModel.
  bool operator==(const LocalDataModel&) const = default;
};

constexpr auto describe(std::type_identity<LocalDataModel>) {
  using R = LocalDataModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "LocalDataModel", field("lastDateOfShowingUpdateDialog", &R::lastDateOfShowingUpdateDialog),
      field("lastLoginDate", &R::lastLoginDate), field("numberOfDaysLoggedIn", &R::numberOfDaysLoggedIn),
      field("NumberOfStartedGames", &R::NumberOfStartedGames),
      field("NumberOfFinishedGames", &R::NumberOfFinishedGames), field("firebaseDisabled", &R::firebaseDisabled),
      field("isMusicOn", &R::isMusicOn), field("isSoundOn", &R::isSoundOn),
      field("NumberOfFreeCoins", &R::NumberOfFreeCoins), field("NumberOfADRewards", &R::NumberOfADRewards),
      field("NextTimeToEarnFreeCoin", &R::NextTimeToEarnFreeCoin),
      field("nextTimeToSeeVideoAd", &R::nextTimeToSeeVideoAd),
      field("DjangoServerAddress", &R::DjangoServerAddress), field("NodeJsServerAddress", &R::NodeJsServerAddress),
      field("readFromRemoteConfig", &R::readFromRemoteConfig), field("lastChallengeSeen", &R::lastChallengeSeen),
      field("NotStartedSets", &R::notStartedSets), field("NotFinishedSets", &R::notFinishedSets),
      field("WithoutRivalGames", &R::withoutRivalGames), field("customId", &R::customId),
      field("previousRank", &R::previousRank), field("previousWeeklyRank", &R::previousWeeklyRank),
      field("numberOfFinishedSet", &R::numberOfFinishedSet), field("wantShowRatings", &R::wantShowRatings),
      field("tutorialIsCompleted", &R::tutorialIsCompleted),
      field("CallBackNotification", &R::CallBackNotification), field("readedMessages", &R::readedMessages));
}

}  // namespace Kavlo::Models
