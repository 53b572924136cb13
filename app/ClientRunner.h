#pragma once
// Runs the client: sets up the engine, loads the first scene and steps frames.

#include <iosfwd>

#include "app/ClientOptions.h"

namespace client {

// Returns the process exit code: 0 when the run ended normally, 2 for settings that cannot be
// read or a scene that does not exist.
int run_client(const ClientOptions& options, std::ostream& out, std::ostream& err);

}  // namespace client
