/*
 * Chooses the persistent data folder on first use and shares it process-wide under a mutex, unless
 * a folder set by hand replaces it.
 */
#include "engine/core/paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "engine/core/log.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_path;

std::filesystem::path default_path() {
  // An empty variable counts as unset, so the next choice is tried.
  if (const char* dir = std::getenv("TRAMZO_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tramzo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "tramzo";
  return std::filesystem::current_path() / "data";
}
}  // namespace

std::filesystem::path persistent_data_path() {
  std::lock_guard lock(g_mutex);
  if (!g_path) g_path = default_path();
  std::error_code ec;
  // Passing an error code avoids a throw: failure is logged and the path still returned.
  std::filesystem::create_directories(*g_path, ec);
  if (ec) Log::error("cannot create the data folder " + g_path->string() + ": " + ec.message());
  return *g_path;
}

void set_persistent_data_path(std::filesystem::path folder) {
  std::lock_guard lock(g_mutex);
  g_path = std::move(folder);
}

}  // namespace engine
