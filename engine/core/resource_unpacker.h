#pragma once
// On the phone the resources travel inside the APK, where only a stream reader reaches them,
// while every loader here reads files. At start-up the packed set is copied into a folder of the
// app's own storage (once per version of the set) and the resource folders point there.
//
// The packed set carries an index, `resources.index`, written by the build beside the staged
// files: a first line "tramzo-resources 1", a line "sha256 HEX" over every file's contents, then
// one line per file, "SIZE PATH" (bytes, path relative to the set's root).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

inline constexpr const char* kResourceIndexName = "resources.index";

// Reads one packed file by its path relative to the set's root; nullopt when there is none.
using PackedFileReader = std::function<std::optional<std::string>(const std::string& relative)>;

struct PackedFile {
  std::string path;
  std::size_t size = 0;
};

// The files an index lists. Throws ResourceError for a malformed index or a path that is
// absolute or climbs out with "..".
std::vector<PackedFile> parse_resource_index(const std::string& index);

struct UnpackResult {
  bool copied = false;  // false: `destination` already held this version
  std::size_t files = 0;
};

// Makes `destination` hold exactly the packed set. The new copy is written beside it and takes
// its place only when whole, so a missing or damaged packed file (ResourceError naming it) or a
// full disk leaves the previous copy as it was.
UnpackResult unpack_resources(const PackedFileReader& read, const std::filesystem::path& destination);

}  // namespace engine
