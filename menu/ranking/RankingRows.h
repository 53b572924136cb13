#pragma once
// The rows of the ranking list: the best players, then a header, then the players around the
// current player.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/models/AvatarModel.h"

namespace Controllers::Scrollers::Ranking {

struct UsersData {
  virtual ~UsersData() = default;
};

// The separator before the players around the current player.
struct HeaderData : UsersData {};

struct UserData : UsersData {
  std::string Name;
  std::int32_t rewards_coin = 0;  // the whole part of the player's score
  std::int32_t Rank = 0;
  std::string AvatarColor;
  std::optional<::Models::AvatarModel> Avatar;  // the composed avatar, on rows around the player
  std::string avatar;                           // the avatar picture's address
  std::int32_t UserID = 0;
};

}  // namespace Controllers::Scrollers::Ranking
