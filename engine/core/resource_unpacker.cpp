/*
 * Copies a packed set of files into a real folder, using the set's index both as the list of work
 * and as the mark of a finished copy. unpack_resources() reads the index through the caller's
 * reader, has parse_resource_index() check it, and stops early if the destination already holds an
 * identical one. Otherwise it builds a sibling folder, writes the index there last, and swaps that
 * folder in by renames.
 */
#include "engine/core/resource_unpacker.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/resources.h"

namespace engine {
namespace {

constexpr std::string_view kIndexHeader = "tramzo-resources 1";

// Judges whole path components, so "a..b" passes while "a/../b" is refused even though it would
// end up inside.
bool stays_inside(const std::filesystem::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check makes errors from the last buffered bytes count too.
  out.close();
  if (!out) throw ResourceError("cannot write " + file.string());
}

std::filesystem::path beside(const std::filesystem::path& folder, const char* suffix) {
  std::filesystem::path p = folder;
  p += suffix;
  return p;
}

}  // namespace

std::vector<PackedFile> parse_resource_index(const std::string& index) {
  std::istringstream lines(index);
  std::string line;
  if (!std::getline(lines, line) || line != kIndexHeader)
    throw ResourceError(std::string(kResourceIndexName) + ": the first line is not \"" + std::string(kIndexHeader) +
                        "\"");
  // Only the prefix is tested. The digest matters through the index comparison in
  // unpack_resources(): new contents mean a new digest and so a different index.
  if (!std::getline(lines, line) || line.rfind("sha256 ", 0) != 0)
    throw ResourceError(std::string(kResourceIndexName) + ": the second line is not the set's sha256");
  std::vector<PackedFile> files;
  // Two lines are already consumed, so counting starts at 3; blank lines are skipped but still
  // counted, keeping error messages true to the file.
  for (int number = 3; std::getline(lines, line); ++number) {
    if (line.empty()) continue;
    const auto where = std::string(kResourceIndexName) + " line " + std::to_string(number) + ": ";
    const auto space = line.find(' ');
    PackedFile file;
    // Without a space, find gives npos, so min keeps the range within the line until the check
    // below rejects it. "120 ui/a b.png" gives size 120 and path "ui/a b.png": only the first
    // space splits. "12x a" fails because parsing stops before the space.
    const auto [end, error] = std::from_chars(line.data(), line.data() + std::min(space, line.size()), file.size);
    if (space == std::string::npos || error != std::errc() || end != line.data() + space)
      throw ResourceError(where + "expected SIZE PATH, found \"" + line + "\"");
    file.path = line.substr(space + 1);
    if (!stays_inside(std::filesystem::path(file.path)))
      throw ResourceError(where + "\"" + file.path + "\" is not a path inside the set");
    files.push_back(std::move(file));
  }
  return files;
}

UnpackResult unpack_resources(const PackedFileReader& read, const std::filesystem::path& destination) {
  const auto index = read(kResourceIndexName);
  if (!index) throw ResourceError(std::string("the packed resources have no ") + kResourceIndexName);
  const auto files = parse_resource_index(*index);
  const auto kept_index = destination / kResourceIndexName;
  std::error_code ec;
  // Equal indexes alone decide that the copy is current; the files beside it are not examined
  // again.
  if (std::filesystem::is_regular_file(kept_index, ec) && read_file_contents(kept_index) == *index)
    return {false, files.size()};

  const auto fresh = beside(destination, ".new");
  // Clears what an interrupted run may have left, so stale files cannot slip into the new copy.
  std::filesystem::remove_all(fresh);
  for (const auto& file : files) {
    const auto bytes = read(file.path);
    if (!bytes) throw ResourceError("packed resource missing: " + file.path);
    if (bytes->size() != file.size)
      throw ResourceError("packed resource " + file.path + " has " + std::to_string(bytes->size()) +
                          " bytes, the index says " + std::to_string(file.size));
    write_file(fresh / file.path, *bytes);
  }
  // The index last: a copy without it is never taken for a whole one.
  write_file(fresh / kResourceIndexName, *index);

  const auto old = beside(destination, ".old");
  // A leftover here would block the rename, since a directory cannot replace one that has
  // contents.
  std::filesystem::remove_all(old);
  if (std::filesystem::exists(destination)) std::filesystem::rename(destination, old);
  std::filesystem::rename(fresh, destination);
  // The new copy is already in place, so a failure to delete the old one is ignored.
  std::filesystem::remove_all(old, ec);
  return {true, files.size()};
}

}  // namespace engine
