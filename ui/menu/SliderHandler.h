#pragma once
// Drives the level road's progress: the cell of the next level (a sibling named "Cell {level}")
// is the current cell; experience that arrives fills its bar.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "menu/levelroad/LevelRewardScrollCell.h"

namespace Kavlo::Controllers {

class SliderHandler : public engine::Component {
 public:
  float delayOnChangingXp = 1;
  std::int32_t changeXpSpeed = 2;

  ::Controllers::Scrollers::LevelRewardScrollCell* CurrentCell() const { return _currentCell.get(); }

  // Fills the next level's cell by `xp` and waits until it is done; nothing without that cell.
  engine::Routine IncreaseXp(std::int32_t xp);
  // Makes the next level's cell current and shows the player's progress on it.
  void ChangeCurrentCell();

  // "Cell 8" for level 8.
  static std::string CellName(std::int32_t level);

  static void reflect(engine::Reflection<SliderHandler>& r) {
    r.field("delayOnChangingXp", &SliderHandler::delayOnChangingXp)
        .field("changeXpSpeed", &SliderHandler::changeXpSpeed);
  }

 private:
  ::Controllers::Scrollers::LevelRewardScrollCell* FindNextLevelCell() const;

  engine::Weak<::Controllers::Scrollers::LevelRewardScrollCell> _currentCell;
};

}  // namespace Kavlo::Controllers
