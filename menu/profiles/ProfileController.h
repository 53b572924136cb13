#pragma once
// The profile's score cup: a tap explains what the score counts, for a few seconds.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace Kavlo::Controllers {

class ProfileController : public engine::Component {
 public:
  static constexpr std::string_view CupTooltip =
      " مجموع سکه های برنده شده در هر دست بازی \n  که بر اساس آن رتبه بندی می شوید \n  (این عدد از موجودی سکه شما جدا "
      "می باشد) ";

  engine::Node* posToShowTooltip = nullptr;
  float timeToShowTooltip = 4;
  engine::Node* container = nullptr;

  void OpenCupTooltip();

  static void reflect(engine::Reflection<ProfileController>& r);
};

}  // namespace Kavlo::Controllers
