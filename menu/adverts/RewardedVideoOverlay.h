#pragma once
// The emulated network's video on the desktop: a full-screen picture with a countdown and a
// close button. Closing before the countdown ends earns nothing; the network decides that from
// its own clock, so the overlay only draws and forwards the tap.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"

namespace Kavlo::Controllers {

class RewardedVideoOverlay : public engine::Component {
 public:
  static constexpr const char* WatchedText = "جایزه‌ات آماده است! ببند و بگیرش";

  engine::ui::Text* countdown = nullptr;
  engine::ui::Text* hint = nullptr;

  void update() override;
  void Close();

  static void reflect(engine::Reflection<RewardedVideoOverlay>& r);
};

}  // namespace Kavlo::Controllers
