/*
 * Finds resource files under an ordered list of root folders and keeps loaded objects in a cache
 * shared by the process. The header's templates drive it: they ask cached() first, then locate(),
 * then the class's loader, and hand the result to store(). The mutex is not held while a file
 * loads, so two threads may load the same one, and store() settles which copy both receive.
 */
#include "engine/core/resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

std::vector<std::string> TextAsset::resource_extensions() {
  // Order decides ties: "a" finds "a.txt" before "a.json", and the empty entry matches a name
  // given in full.
  return {".txt", ".json", ".bytes", ".csv", ".xml", ".onnx", ""};
}

std::shared_ptr<const TextAsset> TextAsset::load_resource(const std::filesystem::path& file, std::string_view path) {
  return std::make_shared<const TextAsset>(std::string(path), read_file_contents(file));
}

std::string read_file_contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ResourceError("cannot read " + file.string());
  std::ostringstream out;
  out << in.rdbuf();
  // Checks the input stream only: copying an empty file sets the fail bit on the output stream,
  // yet an empty string is the right result.
  if (in.bad()) throw ResourceError("cannot read " + file.string());
  return std::move(out).str();
}

Resources& Resources::instance() {
  static Resources resources;
  return resources;
}

Resources::Resources() {
  // A non-empty variable replaces the built-in folders instead of adding to them; an empty one
  // counts as unset.
  if (const char* env = std::getenv("TRAMZO_RESOURCES"); env && *env) {
    std::string list = env;
    std::size_t start = 0;
    // Empty parts are dropped: "a::b" gives a and b. After a trailing ':' start equals the size,
    // and the last pass finds an empty part and stops.
    while (start <= list.size()) {
      const auto end = list.find(':', start);
      const auto part = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!part.empty()) roots_.emplace_back(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  } else {
#ifdef TRAMZO_RESOURCE_DIR
    roots_.emplace_back(TRAMZO_RESOURCE_DIR);
#endif
#ifdef TRAMZO_GENERATED_RESOURCE_DIR
    roots_.emplace_back(TRAMZO_GENERATED_RESOURCE_DIR);
#endif
  }
}

void Resources::set_roots(std::vector<std::filesystem::path> roots) {
  std::lock_guard lock(mutex_);
  roots_ = std::move(roots);
  // Cache keys hold class and path but no root, so old entries could answer for files of the
  // former folders.
  cache_.clear();
}

std::optional<std::filesystem::path> Resources::locate(std::string_view path,
                                                       const std::vector<std::string>& extensions) const {
  if (path.empty()) return std::nullopt;
  const std::filesystem::path relative{std::string(path)};
  if (relative.is_absolute() || relative.has_root_name()) return std::nullopt;
  for (const auto& part : relative)
    if (part == "..") return std::nullopt;
  // The folder outranks the extension: a late extension in the first root beats an early one in
  // the second.
  for (const auto& root : roots_) {
    for (const auto& ext : extensions) {
      std::filesystem::path candidate = root / relative;
      // Appends rather than replaces, so "v1.2" becomes "v1.2.png".
      candidate += ext;
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

std::shared_ptr<const void> Resources::cached(std::type_index type, std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(std::pair{type, std::string(path)});
  return it == cache_.end() ? nullptr : it->second;
}

std::shared_ptr<const void> Resources::store(std::type_index type, std::string_view path,
                                             std::shared_ptr<const void> value) {
  std::lock_guard lock(mutex_);
  // try_emplace leaves an existing entry alone, so a thread that comes second gets the first one's
  // object and its own is dropped.
  return cache_.try_emplace(std::pair{type, std::string(path)}, std::move(value)).first->second;
}

void Resources::clear_cache() {
  std::lock_guard lock(mutex_);
  // Objects still held by callers live on through their shared pointers; a later load makes a new
  // one.
  cache_.clear();
}

}  // namespace engine
