/*
 * Draws the countdown of the desktop network's video from that network's own state each frame, and
 * removes itself once nothing is playing.
 */
#include "menu/adverts/RewardedVideoOverlay.h"

#include <cmath>
#include <string>

#include "backend/helpers/PlatformServices.h"
#include "engine/core/node.h"

namespace Kavlo::Controllers {

void RewardedVideoOverlay::update() {
  auto* network = Kavlo::Helpers::PlatformServices::DesktopAdverts();
  if (!network || !network->is_playing()) {
    node().destroy();  // the video ended elsewhere
    return;
  }
  const double left = network->seconds_left();
  // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1; zero is never shown, as the check
  // mark takes over there.
  if (countdown) countdown->set_text(left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "✓");
  if (hint && left <= 0) hint->set_text(WatchedText);
}

void RewardedVideoOverlay::Close() {
  if (auto* network = Kavlo::Helpers::PlatformServices::DesktopAdverts()) network->close_video();
  node().destroy();
}

void RewardedVideoOverlay::reflect(engine::Reflection<RewardedVideoOverlay>& r) {
  r.field("countdown", &RewardedVideoOverlay::countdown)
      .field("hint", &RewardedVideoOverlay::hint)
      .method("Close", &RewardedVideoOverlay::Close);
}

}  // namespace Kavlo::Controllers
