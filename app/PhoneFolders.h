#pragma once
// The phone's folders, set before anything is loaded: the persistent data folder is the app's
// internal storage, and the resources are the APK's assets unpacked into a folder of it (once
// per version of the packed set; see engine/core/resource_unpacker.h).
#include <filesystem>

#include "engine/core/resource_unpacker.h"

namespace client {

// Returns the folder the resources now come from.
std::filesystem::path use_phone_folders(const std::filesystem::path& internal_storage,
                                        const engine::PackedFileReader& assets);

}  // namespace client
