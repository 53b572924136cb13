#pragma once
#include <string>
#include <utility>

namespace Kavlo::Models {

// One guided step: what the overlay's panel says.
struct TutorialModel {
  std::string title;
  std::string description;
  std::string buttonText;

  TutorialModel() = default;
  TutorialModel(std::string title, std::string desc, std::string buttonText)
      : title(std::move(title)), description(std::move(desc)), buttonText(std::move(buttonText)) {}
};

}  // namespace Kavlo::Models
