#pragma once
// The home page. Today only its guided-tooltip check, which the home page's animation runs once
// the page has come in: it picks the one feature hint to offer next.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/preferences.h"
#include "engine/core/reflection.h"

namespace Kavlo::Controllers {

class HomeController : public engine::Component {
 public:
  // The hint key the last check chose ("" for none); the home screen shows it as a tooltip.
  std::string offeredTutorial;

  void showTutorial();
  // The next hint by the order ranking, free coin, change name, change avatar, each offered
  // once the one before it was tapped; "" when none is due.
  static std::string_view NextTutorialKey(const engine::Preferences& store, int numberOfStartedGames);

  static void reflect(engine::Reflection<HomeController>& r) {
    r.method("showTutorial", &HomeController::showTutorial);
  }
};

}  // namespace Kavlo::Controllers
