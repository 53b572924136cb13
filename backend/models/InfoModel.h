/*
 * Collects a player's yes/no progress and reward flags together with a count of invitations. Every
 * flag starts false and the count starts at zero, so a default-built record describes a player for
 * whom nothing has been recorded. In the initial data the record sits under extraData as an
 * optional, which lets a caller tell a missing block from one whose flags are all false.
 */
#pragma once
#include <cstdint>

#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// Player flags; also sent by the back end as "extra_data" in the initial data.
struct InfoModel {
  // Read from the short key "welcome"; the other flags use the snake_case form of their member
  // name.
  bool welcomeTutorial = false;
  bool goToCompetition = false;
  bool createNewGame = false;
  bool createSecGame = false;
  bool startSet = false;
  bool finishFirstSet = false;
  bool restartSet = false;
  bool startSecSet = false;
  bool iq = false;
  bool chooseMiniGame = false;
  bool changeMiniGame = false;
  bool howToFinishGame = false;
  bool rivalPersonalPage = false;
  bool gameRules = false;
  bool pleaseWait = false;
  bool must_change_password = false;
  bool goToExercises = false;
  bool goToRanking = false;
  bool isPlayedAnyGame = false;
  // The top level of InitialModel has a member and a key of the same name. The two are read from
  // different nesting levels and nothing here keeps them equal, so be clear which one a caller
  // means.
  bool payDailyPrize = false;
  bool earnedMobilePrize = false;
  bool isRated = false;
  bool earnedEmailPrize = false;
  bool seeRivalTime = false;
  bool decreaseWrongTime = false;
  bool freezeTime = false;
  // The one number among the flags. The reader treats a value of the wrong kind as an error, so
  // this entry cannot be swapped for a flag without changing what the body must hold.
  std::int32_t inviteCount = 0;
  bool reaction = false;

  bool operator==(const InfoModel&) const = default;
};

// Almost all members are bool, so an entry bound to the wrong member pointer still compiles and
// silently fills another flag. Check the name, key and pointer together when editing a line.
constexpr auto describe(std::type_identity<InfoModel>) {
  using R = InfoModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "InfoModel", field("welcomeTutorial", "welcome", &R::welcomeTutorial),
      field("goToCompetition", "go_to_competition", &R::goToCompetition),
      field("createNewGame", "create_new_game", &R::createNewGame),
      field("createSecGame", "create_sec_game", &R::createSecGame), field("startSet", "start_set", &R::startSet),
      field("finishFirstSet", "finish_first_set", &R::finishFirstSet),
      field("restartSet", "restart_set", &R::restartSet), field("startSecSet", "start_sec_set", &R::startSecSet),
      field("iq", &R::iq), field("chooseMiniGame", "choose_mini_game", &R::chooseMiniGame),
      field("changeMiniGame", "change_mini_game", &R::changeMiniGame),
      field("howToFinishGame", "how_to_finish_game", &R::howToFinishGame),
      field("rivalPersonalPage", "rival_personal_page", &R::rivalPersonalPage),
      field("gameRules", "game_rules", &R::gameRules), field("pleaseWait", "please_wait", &R::pleaseWait),
      field("must_change_password", &R::must_change_password),
      field("goToExercises", "go_to_exercises", &R::goToExercises),
      field("goToRanking", "go_to_ranking", &R::goToRanking),
      field("isPlayedAnyGame", "is_played_any_game", &R::isPlayedAnyGame),
      field("payDailyPrize", "pay_daily_prize", &R::payDailyPrize),
      field("earnedMobilePrize", "earned_mobile_prize", &R::earnedMobilePrize),
      field("isRated", "is_rated", &R::isRated), field("earnedEmailPrize", "earned_email_prize", &R::earnedEmailPrize),
      field("seeRivalTime", "see_rival_time", &R::seeRivalTime),
      field("decreaseWrongTime", "decrease_wrong_time", &R::decreaseWrongTime),
      field("freezeTime", "freeze_time", &R::freezeTime), field("inviteCount", "invite_count", &R::inviteCount),
      field("reaction", &R::reaction));
}

}  // namespace Kavlo::Models
