#pragma once
// The tutorial's progress in its header: one dot per drawing, lit once the drawing was
// recognised, so a new player sees how far the first minute goes.

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine::ui {
class Graphic;
}

namespace Project::Tutorial {

class TutorialController;

class TutorialProgress : public engine::Component {
 public:
  TutorialController* tutorial = nullptr;
  std::vector<engine::ui::Graphic*> dots;
  engine::Color done = engine::Color::white();
  engine::Color todo = engine::Color::white().with_alpha(0.3f);

  void update() override;

  static void reflect(engine::Reflection<TutorialProgress>& r);
};

}  // namespace Project::Tutorial
