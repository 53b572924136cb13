#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/preferences.h"

namespace Kavlo::Helpers {

// Keys of the per-device preference store; independent of the session file, so they
// survive a session reset.
struct PreferenceKeys {
  // Hint states (float, default 0): 1 once the hint was shown, 2 once the player tapped it.
  static constexpr std::string_view Ranking = "ranking";
  static constexpr std::string_view ChangeAvatar = "change_avatar";
  static constexpr std::string_view FreeCoin = "free_coin";
  static constexpr std::string_view ChangeName = "change_name";
  static constexpr float HintNotShown = 0;
  static constexpr float HintShown = 1;
  static constexpr float HintTapped = 2;
  // The hint keys the developer options delete.
  static constexpr std::array<std::string_view, 4> Hints = {Ranking, ChangeAvatar, FreeCoin, ChangeName};

  // Forgets every hint state, so each hint shows again (developer options).
  static void DeleteHints(engine::Preferences& store) {
    for (const auto key : Hints) store.delete_key(key);
  }

  // Int, default 0: 1 after the first validated in-app purchase.
  static constexpr std::string_view FirstPurchase = "First_Purchase";

  // Int, default 0: rewarded videos watched toward the pen with this item id.
  static std::string ShowVideo(std::int32_t penItemId) { return "showVideo_" + std::to_string(penItemId); }
};

}  // namespace Kavlo::Helpers
