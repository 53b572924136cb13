/*
 * Runs a table of name pairs through UserModel::IsSameUser, which ignores letter case but not
 * accents or trailing spaces.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backend/models/UserModel.h"

namespace Kavlo::Models {
namespace {

TEST(UserModel, IsSameUserIgnoresCase) {
  // An absent username is no wildcard: it matches none of the names asked. Names in Persian script
  // must still equal themselves.
  struct Case {
    std::optional<std::string> own;
    const char* asked;
    bool same;
  } cases[] = {
      {"Ali", "ali", true},        {"ali", "ALI", true},       {"Ali", "Ali", true},
      {"Ali", "Ali ", false},      {"Ali", "Alí", false},      {"Ali", "Sara", false},
      {std::nullopt, "ali", false}, {std::nullopt, "", false},  {"", "", true},
      {"علی", "علی", true},        {"player_7", "PLAYER_7", true},
  };
  for (const auto& c : cases) {
    UserModel user;
    user.username = c.own;
    EXPECT_EQ(user.IsSameUser(c.asked), c.same) << c.own.value_or("null") << " / " << c.asked;
  }
}

}  // namespace
}  // namespace Kavlo::Models
