#pragma once
// One row of the challenge leaderboard: place, name, best score, avatar and, for the places that
// win something, the prize. A tap opens the player's profile.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "backend/models/RewardModel.h"
#include "backend/models/UserModel.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/text.h"
#include "menu/avatars/AvatarController.h"

namespace Controllers::Scrollers::GameList {

class ChallengeRankingListCellView : public engine::ui::CellView {
 public:
  static constexpr const char* kYou = " <size=20>(ﺎﻤﺷ)</size>";

  engine::ui::Text* name = nullptr;
  engine::ui::Text* score = nullptr;
  engine::ui::Text* rank = nullptr;
  Kavlo::Controllers::AvatarController* avatar = nullptr;
  engine::ui::Text* prize = nullptr;
  std::int32_t userID = 0;
  std::function<void(std::int32_t userId)> onRankingGameItemClick;

  // Fills the row for `user` at `place` (from 1); `reward` is the place's prize, if it has one.
  void SetData(const Kavlo::Models::UserModel& user, std::int32_t place, const Kavlo::Models::RewardModel* reward,
               bool isOwnUser);
  // The score as the board writes it: whole numbers without a fraction.
  static std::string ScoreText(float score);

  void awake() override;
  void start() override;
  static void reflect(engine::Reflection<ChallengeRankingListCellView>& r);

 private:
  void Wire();
};

}  // namespace Controllers::Scrollers::GameList
