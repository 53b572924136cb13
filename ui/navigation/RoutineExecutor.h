#pragma once
// The persistent host of routines and requests that must outlive the screen that starts them.

#include "engine/core/routine.h"
#include "ui/navigation/NessessoryObject.h"

namespace Project::Common::Scripts {

class RoutineExecutor : public NessessoryObject {
 public:
  // The persistent instance; made in the persistent scene when no scene brought one.
  static RoutineExecutor& Instance();
  // Runs `action` on the persistent instance.
  static engine::RoutineHandle Start(engine::Routine action);

  void awake() override;

  static void reflect(engine::Reflection<RoutineExecutor>& r) { r.inherit<NessessoryObject>(); }
};

}  // namespace Project::Common::Scripts
