#pragma once
#include <string>
#include <utility>

#include "ui/dialogs/Function.h"

namespace Kavlo::Controllers {

// How a dialog waits its turn: queued dialogs open one at a time, in order; immediate ones
// open over whatever is shown.
enum class DialogShowType { AloneAfterClosingOthers = 0, ImmediatelyAboveOthers = 1 };

// One button of an alert dialog.
struct ButtonDetails {
  std::string buttonText;
  Kavlo::Models::Function onButtonClick;
  bool closeDialog = true;

  ButtonDetails(std::string buttonText, Kavlo::Models::Function onButtonClick)
      : buttonText(std::move(buttonText)), onButtonClick(std::move(onButtonClick)) {}
  ButtonDetails(std::string buttonText, Kavlo::Models::Function onButtonClick, bool closeDialog)
      : buttonText(std::move(buttonText)), onButtonClick(std::move(onButtonClick)), closeDialog(closeDialog) {}
};

}  // namespace Kavlo::Controllers
