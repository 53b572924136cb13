#include "menu/levelroad/SliderHandler.h"

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"

namespace Kavlo::Controllers {

using ::Controllers::Scrollers::LevelRewardScrollCell;
using Project::Common::Controllers::DataManager;

std::string SliderHandler::CellName(std::int32_t level) { return "Cell " + std::to_string(level); }

namespace {
// Cells in use are active; the recycling list's spare views keep stale names but are hidden.
LevelRewardScrollCell* FindCell(engine::Node& under, const std::string& name, const engine::Node* skip) {
  for (engine::Node* child : under.children()) {
    if (!child->active_self()) continue;
    if (child != skip && child->name() == name)
      if (auto* cell = child->get_component<LevelRewardScrollCell>()) return cell;
    if (auto* cell = FindCell(*child, name, skip)) return cell;
  }
  return nullptr;
}
}  // namespace

LevelRewardScrollCell* SliderHandler::FindNextLevelCell() const {
  // The cells sit beside this node or inside the road list that does.
  engine::Node* parent = node().parent();
  if (!parent) return nullptr;
  return FindCell(*parent, CellName(DataManager::gameData().user.level + 1), &node());
}

engine::Routine SliderHandler::IncreaseXp(std::int32_t xp) {
  LevelRewardScrollCell* cell = FindNextLevelCell();
  if (!cell) co_return;
  _currentCell = engine::Weak<LevelRewardScrollCell>(cell);
  // The fill runs on the cell, so that a cell going away ends it; this routine only waits.
  const engine::RoutineHandle filling = cell->start_routine(cell->ChangeXp(xp));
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
