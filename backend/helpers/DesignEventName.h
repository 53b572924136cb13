#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Kavlo::Helpers {

// How the game names its design events: a colon-separated path of 2 to 5 parts, the first
// the area, then the screen or action and an outcome; a count goes after "_" in the last part
// or is a part of its own.
struct DesignEventName {
  static constexpr std::array<std::string_view, 11> Areas = {"Welcome", "Game",      "Settings",   "Shop",
                                                             "Avatar",  "Challenge", "FinishGame", "GuiClick",
                                                             "Click",   "Tutorial",  "Tutorial2"};
  static constexpr int FewestParts = 2;
  static constexpr int MostParts = 5;

  // 2 to 5 parts, none empty, the first one of Areas.
  static bool IsValid(std::string_view name);

  // `part` + "_" + `count`: "GameNumber_3".
  static std::string Numbered(std::string_view part, std::int64_t count);

  // The event of a hint key: `area` + ":" + the key in camel case ("Tutorial2:changeAvatar").
  static std::string Hint(std::string_view area, std::string_view preferenceKey);
};

}  // namespace Kavlo::Helpers
