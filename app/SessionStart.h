#pragma once
// What the welcome and home screens do before a match can be played, for the headless demo
// and the end-to-end tests: a guest account made when the session holds no token, then the
// back end's initial data (user, configuration, room kinds, pens) taken into the session.

#include <functional>
#include <string>

#include "engine/core/component.h"

namespace client {

// `done(true, "")` once the session is filled, `done(false, why)` when a request failed. The
// requests run on `host`.
void StartSession(engine::Component* host, std::function<void(bool ok, const std::string& error)> done);

// Takes the back end's initial data into the session (the session's token stays) and saves it.
void LoadInitialData(engine::Component* host, std::function<void(bool ok, const std::string& error)> done);

}  // namespace client
