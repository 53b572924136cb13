#pragma once
// What one level of the road unlocks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/services.h"

namespace Controllers::Scrollers {

struct RewardData {
  std::int32_t Level = 0;
  std::vector<std::shared_ptr<const engine::ui::Sprite>> PenSprite;
  // The `image` texts of the avatar items of this level; none when there are none.
  std::optional<std::vector<std::string>> Avatar;
  std::string RoomImage;
  std::optional<std::string> RoomName;

  bool HasRewards() const { return !RoomImage.empty() || Avatar || !PenSprite.empty(); }
};

}  // namespace Controllers::Scrollers
