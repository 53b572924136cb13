#include "ui/MessageController.h"

#include <string>

#include "engine/core/log.h"
#include "ui/ScreenNotice.h"

namespace Kavlo::Controllers {

void MessageController::ShowToast(std::string_view message, std::int32_t sec) {
  engine::Log::info("Toast (" + std::to_string(sec) + " s): " + std::string(message));
  try {
    ScreenNotice::Show(ToastTemplate, message, static_cast<float>(sec));
  } catch (const std::exception& e) {
    // A toast that cannot be drawn is not worth stopping the caller for; the log has it.
    engine::Log::exception(e, "ShowToast");
  }
}

void RegisterMessageComponents() { engine::register_component<ScreenNotice>("ScreenNotice"); }

}  // namespace Kavlo::Controllers
