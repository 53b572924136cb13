/*
 * Looks up the next level's cell afresh on each call and passes it the work, keeping only a weak
 * pointer to it. IncreaseXp is a routine that finishes after the cell's own fill, while
 * ChangeCurrentCell acts at once.
 */
#include "ui/menu/SliderHandler.h"

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace Kavlo::Controllers {

using ::Controllers::Scrollers::LevelRewardScrollCell;
using Project::Common::Controllers::DataManager;

std::string SliderHandler::CellName(std::int32_t level) { return "Cell " + std::to_string(level); }

LevelRewardScrollCell* SliderHandler::FindNextLevelCell() const {
  engine::Node* parent = node().parent();
  if (!parent) return nullptr;
  // A player at level 7 works towards "Cell 8".
  const std::string name = CellName(DataManager::gameData().user.level + 1);
  for (engine::Node* sibling : parent->children())
    if (sibling->name() == name && sibling != &node())
      if (auto* cell = sibling->get_component<LevelRewardScrollCell>()) return cell;
  return nullptr;
}

engine::Routine SliderHandler::IncreaseXp(std::int32_t xp) {
  LevelRewardScrollCell* cell = FindNextLevelCell();
  // Without a cell, _currentCell keeps its earlier value.
  if (!cell) co_return;
  _currentCell = engine::Weak<LevelRewardScrollCell>(cell);
  // The fill runs on the cell, so that a cell going away ends it; this routine only waits.
  const engine::RoutineHandle filling = cell->start_routine(cell->ChangeXp(xp));
  // The wait condition holds the engine's routines and a handle, not the cell, so it can still be
  // tested after the cell is gone.
  engine::Routines* routines = &engine().routines();
  co_await engine::wait_until([routines, filling] { return !routines->is_running(filling); });
}

void SliderHandler::ChangeCurrentCell() {
  LevelRewardScrollCell* cell = FindNextLevelCell();
  if (!cell) return;
  _currentCell = engine::Weak<LevelRewardScrollCell>(cell);
  cell->SetSliderValue();
}

}  // namespace Kavlo::Controllers
