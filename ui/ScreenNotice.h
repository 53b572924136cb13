#pragma once
#include <string_view>

#include "engine/core/core.h"
#include "engine/ui/text.h"

namespace Kavlo::Controllers {

// A short message drawn over everything for a few seconds (toasts, and on the desktop what the
// phone's system would show: notifications, intents). The template's root carries this
// component and its own canvas above the game's.
class ScreenNotice : public engine::Component {
 public:
  engine::ui::Text* message = nullptr;

  // A copy of the template at `templatePath` in the active scene showing `text`, gone after
  // `seconds`; null when no scene is loaded (a tool or a test without one).
  static ScreenNotice* Show(std::string_view templatePath, std::string_view text, float seconds);

  static void reflect(engine::Reflection<ScreenNotice>& r);
};

}  // namespace Kavlo::Controllers
