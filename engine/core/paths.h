#pragma once
// The persistent data folder: where the game keeps files that survive restarts (session
// file, preferences). TRAMZO_DATA_DIR overrides it; otherwise $XDG_DATA_HOME/tramzo or
// ~/.local/share/tramzo.

#include <filesystem>

namespace engine {

// The folder, created when first asked for.
std::filesystem::path persistent_data_path();
void set_persistent_data_path(std::filesystem::path folder);

}  // namespace engine
