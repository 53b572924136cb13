#pragma once
#include "engine/core/component.h"

namespace Kavlo::Helpers {

// A component in the persistent scene that carries back-end requests no screen waits for, so
// that a scene change does not cut them off; null without a running engine.
engine::Component* PersistentRequestHost();
// The persistent host, or `fallback` where there is none (a test scene without the shell).
inline engine::Component* PersistentRequestHostOr(engine::Component* fallback) {
  engine::Component* host = PersistentRequestHost();
  return host ? host : fallback;
}

}  // namespace Kavlo::Helpers
