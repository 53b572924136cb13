#pragma once
#include "engine/core/component.h"

namespace Kavlo::Helpers {

// A component in the persistent scene that carries back-end requests no screen waits for, so
// that a scene change does not cut them off; null without a running engine.
engine::Component* PersistentRequestHost();

}  // namespace Kavlo::Helpers
