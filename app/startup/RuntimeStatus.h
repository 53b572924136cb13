#pragma once
#include "engine/core/core.h"

namespace Project::Common::Scripts {

// A node that only some builds show (a build badge, a testers' marker): the scene says whether.
class RuntimeStatus : public engine::Component {
 public:
  bool isEnabled = false;

  void awake() override;

  static void reflect(engine::Reflection<RuntimeStatus>& r);
};

}  // namespace Project::Common::Scripts
