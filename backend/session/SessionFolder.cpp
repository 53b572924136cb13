#include "backend/session/SessionFolder.h"

#include <cstdio>
#include <cstdlib>

namespace Kavlo::Helpers {

std::filesystem::path sessionFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "tramzo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "tramzo";
  return std::filesystem::current_path();
}

void sessionLog(const std::string& message) { std::fprintf(stderr, "warning: %s\n", message.c_str()); }

}  // namespace Kavlo::Helpers
