#pragma once
// One cell of the level road: the progress bar of the experience inside the current level. Its
// rewards rows and recycling come with the level road itself.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Controllers::Scrollers {

class LevelRewardScrollCell : public engine::Component {
 public:
  static constexpr float kFillDelay = 1.5f, kFillDuration = 1, kSettle = 2.5f;

  // A filled image (fill amount = value / maximum) and its "value/maximum" text.
  engine::ui::Image* slider = nullptr;
  engine::ui::Text* xpText = nullptr;

  // Shows the player's progress: `xp` of `next_xp`.
  void SetSliderValue();
  // Fills the bar by `xp`, as experience arrives from the top bar.
  engine::Routine ChangeXp(std::int32_t xp);

  float SliderValue() const { return _value; }
  float SliderMaximum() const { return _maximum; }

  static void reflect(engine::Reflection<LevelRewardScrollCell>& r);

 private:
  void ShowValue(float value);

  float _value = 0;
  float _maximum = 100;
};

}  // namespace Controllers::Scrollers
