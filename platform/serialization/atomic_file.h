#pragma once
// Whole-file reads and crash-safe whole-file replacement.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/serialization/file_system.h"

namespace tramzo::serialization {

// Replaces the file at `path` with `contents` so that, whatever happens (power loss, the
// process killed, a full disk), the file afterwards holds either its old contents or the new
// ones, never a mixture or nothing: the bytes go to a temporary file in the same folder,
// are flushed to the storage, and the temporary file is renamed over `path`.
// Raises std::system_error naming the file when any step fails; the old file is then
// untouched and the temporary file removed. Every step goes through `files`.
void replace_file_atomically(const std::filesystem::path& path, std::string_view contents,
                             FileSystem& files = FileSystem::machine());

// The name of the temporary file that replace_file_atomically writes beside `path`.
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// Reads the whole file; raises std::system_error when it cannot be opened or read.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace tramzo::serialization
