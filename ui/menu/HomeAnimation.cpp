/*
 * Scales the home menu in and out as the page loads and unloads, and starts the home screen's
 * tutorial check when the way in completes. Without a menu node both do nothing.
 */
#include "ui/menu/HomeAnimation.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"

namespace Kavlo::Controllers {

void HomeAnimation::awake() {
  PageAnimation::awake();
  if (profile) _initialProfilePos = profile->transform().local_position();
}

void HomeAnimation::LoadCustom() {
  if (!menu) return;
  engine::Tweens& tweens = engine().tweens();
  // Stops a shrink still under way, which would otherwise fight the growth over the same scale.
  tweens.kill(menu);
  menu->transform().set_local_scale({kAwayScale, kAwayScale});
  // Held weakly, because the home controller may be destroyed before the tween completes.
  engine::Weak<HomeController> home(homeController);
  tweens.scale(*menu, 1.f, duration).set_ease(inTweenType).on_complete([home] {
    if (HomeController* h = home.get()) h->showTutorial();
  });
}

void HomeAnimation::UnloadCustom() {
  if (!menu) return;
  engine().tweens().kill(menu);
  engine().tweens().scale(*menu, kAwayScale, duration).set_ease(outTweenType);
}

void HomeAnimation::reflect(engine::Reflection<HomeAnimation>& r) {
  // Adds to the base page's fields, so those stay reflected too.
  r.inherit<PageAnimation>()
      .field("profile", &HomeAnimation::profile)
      .field("challengeCard", &HomeAnimation::challengeCard)
      .field("navButtons", &HomeAnimation::navButtons)
      .field("menu", &HomeAnimation::menu)
      .field("homeController", &HomeAnimation::homeController);
}

}  // namespace Kavlo::Controllers
