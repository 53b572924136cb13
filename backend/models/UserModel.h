/*
 * Gathers what is known of an account into one value record, from its profile and progress to its
 * tokens, avatar parts, pen and reward. describe maps the members to text names for serialization,
 * and many fields carry a second name that differs from the member, so renaming a member and
 * renaming its outside spelling are separate changes. IsSameUser matches accounts by name alone,
 * while == compares the whole record.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/models/AvatarModel.h"
#include "backend/models/PenModel.h"
#include "backend/models/RewardModel.h"
#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// An account as the back end sends it: the signed-in player in the session, other players
// in rankings, searches and profiles.
struct UserModel {
  bool isguest = false;
  std::optional<std::string> username;
  std::optional<std::string> password;  // never filled by the client; never written to the file
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> avatar;
  std::optional<std::string> token;
  // The leading :: reaches the top-level Models namespace; a plain Models:: would mean
  // Kavlo::Models here.
  std::optional<::Models::AvatarModel> AvatarItems;
  std::int32_t gender = 0;
  std::int32_t education = 0;
  std::int32_t province = 0;
  std::int32_t ageRange = 0;
  // Unlike the other optional texts this one starts with a value, so a new record has a colour,
  // though it can still be emptied.
  std::optional<std::string> color = std::string("EDC000");  // RRGGBB without "#"
  std::int32_t coin = 0;
  std::int32_t skips = 0;
  std::int32_t xp = 0;
  std::int32_t next_xp = 0;
  std::int32_t level = 0;
  std::int32_t rank = 0;
  std::int32_t weeklyRank = 0;
  float score = 0;
  std::optional<std::string> invitationCode;
  std::optional<std::string> inviter;
  std::optional<RewardModel> reward;
  std::optional<std::string> unlimitedTime;
  std::optional<std::string> accExpireDate;
  // Held as text here, whereas ProductItemsModel keeps its accAmount as a float.
  std::optional<std::string> accAmount;
  // Separate from `id` below: this one's second name is "user".
  std::int32_t userId = 0;
  std::int32_t id = 0;
  std::optional<std::string> uuid;
  std::optional<std::string> mciBearerToken;
  std::optional<std::string> mciToken;
  std::optional<std::string> mciRefreshToken;
  std::int32_t FreeUsernameModifyChances = 0;
  std::optional<PenModel> pen;

  // Whether `name` is this account's user name, ignoring case; false when no name is held.
  bool IsSameUser(std::string_view name) const;

  // The password counts too, so a record that holds one does not equal its copy read back from the
  // file, where it is left out.
  bool operator==(const UserModel&) const = default;
};

constexpr auto describe(std::type_identity<UserModel>) {
  using R = UserModel;
  using tramzo::serialization::field;
  // Some second names are far from the member's own: score is "rewards_coin", phone is "mobile"
  // and level is "lvl".
  return tramzo::serialization::record<R>(
      "UserModel", field("isguest", &R::isguest), field("username", &R::username),
      field("password", &R::password).not_in_file(), field("email", &R::email),
      field("phone", "mobile", &R::phone), field("avatar", &R::avatar), field("token", &R::token),
      field("AvatarItems", "avatar_items", &R::AvatarItems), field("gender", &R::gender),
      field("education", &R::education), field("province", &R::province),
      field("ageRange", "age_range", &R::ageRange), field("color", &R::color), field("coin", &R::coin),
      field("skips", &R::skips), field("xp", &R::xp), field("next_xp", &R::next_xp),
      field("level", "lvl", &R::level), field("rank", &R::rank),
      field("weeklyRank", "weekly_rank", &R::weeklyRank), field("score", "rewards_coin", &R::score),
      field("invitationCode", "invitation_code", &R::invitationCode), field("inviter", &R::inviter),
      field("reward", &R::reward), field("unlimitedTime", "unlimited_time", &R::unlimitedTime),
      field("accExpireDate", "acc_expire_date", &R::accExpireDate),
      field("accAmount", "acc_amount", &R::accAmount), field("userId", "user", &R::userId),
      field("id", &R::id), field("uuid", &R::uuid),
      field("mciBearerToken", "mci_bearer_token", &R::mciBearerToken),
      field("mciToken", "mci_token", &R::mciToken),
      field("mciRefreshToken", "mci_refresh_token", &R::mciRefreshToken),
      field("FreeUsernameModifyChances", "free_username_modify_chances", &R::FreeUsernameModifyChances),
      field("pen", &R::pen));
}

}  // namespace Kavlo::Models
