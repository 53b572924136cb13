#pragma once
// Packed resources read through SDL's file streams: on Android a relative path opens a file of
// the APK's assets folder, elsewhere a file under `root`.

#include <string>

#include "engine/core/resource_unpacker.h"

namespace engine::render {

// `root` is put before every path ("" on the phone: the assets folder itself).
PackedFileReader sdl_packed_file_reader(std::string root);

}  // namespace engine::render
