/*
 * Chooses the session folder from the environment and forwards session warnings to the log.
 */
#include "backend/session/SessionFolder.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace Kavlo::Helpers {

std::filesystem::path sessionFolder() {
  // An empty variable counts as unset; a value of "/data" gives "/data/tramzo".
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "tramzo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "tramzo";
  return std::filesystem::current_path();
}

void sessionLog(const std::string& message) { engine::Log::warning(message); }

}  // namespace Kavlo::Helpers
