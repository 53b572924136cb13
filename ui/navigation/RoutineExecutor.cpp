#include "ui/navigation/RoutineExecutor.h"

#include "engine/core/engine.h"

namespace Project::Common::Scripts {

RoutineExecutor& RoutineExecutor::Instance() {
  if (auto* live = FindInstance<RoutineExecutor>()) return *live;
  // No scene carried one: the first user brings it, straight into the persistent scene.
  engine::Scene& persistent = engine::Engine::current()->scene_manager().persistent_scene();
  engine::Node& node = persistent.create_node("RoutineExecutor");
  node.add_component<RoutineExecutor>();
  return GetInstance<RoutineExecutor>();
}

engine::RoutineHandle RoutineExecutor::Start(engine::Routine action) {
  return Instance().start_routine(std::move(action));
}

void RoutineExecutor::awake() { StartUp(nullptr); }

}  // namespace Project::Common::Scripts
