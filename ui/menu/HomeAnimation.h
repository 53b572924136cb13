#pragma once
// The home page's own animation: its menu grows from 0.9 into place and, once in, the home
// screen checks for a feature hint to offer; going out it shrinks back to 0.9.
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "menu/home/HomeController.h"
#include "ui/navigation/PageAnimation.h"

namespace Kavlo::Controllers {

class HomeAnimation : public MorvaneEssentials::UiNavigationManager::PageAnimation {
 public:
  static constexpr float kAwayScale = 0.9f;

  engine::Node* profile = nullptr;
  engine::Node* challengeCard = nullptr;
  engine::Node* navButtons = nullptr;
  engine::Node* menu = nullptr;
  HomeController* homeController = nullptr;

  void awake() override;
  void LoadCustom() override;
  void UnloadCustom() override;

  static void reflect(engine::Reflection<HomeAnimation>& r);

 private:
  engine::Vec2 _initialProfilePos{0, 0};
};

}  // namespace Kavlo::Controllers
