#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/models/MiniGameTypeModel.h"
#include "backend/models/RewardModel.h"
#include "engine/core/color.h"

namespace Kavlo::Helpers {

// Formatting and look-ups shared by many screens.
struct Helper {
  // Persian ordinal words, first to tenth.
  static constexpr std::array<std::string_view, 10> nums = {
      "اول", "دوم", "سوم", "چهارم", "پنجم", "ششم", "هفتم", "هشتم", "نهم", "دهم"};

  // `color` is an HTML hex colour without "#" (RGB, RGBA, RRGGBB or RRGGBBAA); anything
  // else, null included, gives opaque white.
  static engine::Color ConvertStringToColor(const std::optional<std::string>& color);

  // Rich text of a reward: coins, experience and the sundry item, each with its icon.
  static std::string GetPrizeText(const Kavlo::Models::RewardModel& reward);

  // The number rounded to a whole number, digits grouped by three with ",": 1234567 gives
  // "1,234,567". The same on every device, whatever its language settings.
  static std::string SeparatNumber(double number);

  // A preference key in camel case: "change_avatar" gives "changeAvatar", "FREE_COIN"
  // gives "freeCoin"; a name without "_" is returned unchanged.
  static std::string underscoreToCamelCase(std::string_view name);

  // The first mini-game of the session's catalogue with this id, or null.
  static const Kavlo::Models::MiniGameTypeModel* FindMiniGameByID(std::int32_t miniGameID);
};

}  // namespace Kavlo::Helpers
