#pragma once
#include <cstdint>
#include <string_view>

namespace Kavlo::Controllers {

// The screens' messages. Today only the toast; dialogs and tooltips join it.
class MessageController {
 public:
  static constexpr std::string_view ToastTemplate = "Common/Toast";

  // Shows `message` as a toast for `sec` seconds: written to the log, and drawn over the
  // screen as the phone draws its toasts.
  static void ShowToast(std::string_view message, std::int32_t sec);
};

void RegisterMessageComponents();

}  // namespace Kavlo::Controllers
