#pragma once
// Resources loaded by path, like "Common/AIModel/PersianLabels": the path names a file under
// one of the resource folders (the source tree's resources/ and the build's generated
// resources), without its extension; each resource class says which extensions it takes.
// Loaded resources are cached per class and path.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text and binary files: .txt, .json, .bytes, .csv, .xml, .onnx, or an exact file name.
class TextAsset {
 public:
  TextAsset(std::string path, std::string contents) : path_(std::move(path)), contents_(std::move(contents)) {}
  const std::string& path() const { return path_; }
  const std::string& text() const { return contents_; }
  std::span<const std::byte> bytes() const {
    return {reinterpret_cast<const std::byte*>(contents_.data()), contents_.size()};
  }

  static std::vector<std::string> resource_extensions();
  static std::shared_ptr<const TextAsset> load_resource(const std::filesystem::path& file, std::string_view path);

 private:
  std::string path_;
  std::string contents_;
};

// Reads a whole file; throws ResourceError naming it when it cannot be read.
std::string read_file_contents(const std::filesystem::path& file);

// A resource class T provides:
//   static std::vector<std::string> resource_extensions();   // e.g. {".png"}; "" = as named
//   static std::shared_ptr<const T> load_resource(const std::filesystem::path& file,
//                                                 std::string_view resource_path);
class Resources {
 public:
  // The process-wide resource set; its folders default to the source tree's resources/ and
  // the build's generated resources (TRAMZO_RESOURCES, a ':'-separated list, overrides).
  static Resources& instance();

  void set_roots(std::vector<std::filesystem::path> roots);
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

  // The file a resource path names, trying each folder and then each extension in order.
  // Paths that are absolute or climb out with ".." name nothing.
  std::optional<std::filesystem::path> locate(std::string_view path, const std::vector<std::string>& extensions) const;

  // Throws ResourceError "resource not found: PATH" when no file matches, or the loader's
  // error (naming the path) when the file is damaged.
  template <class T>
  std::shared_ptr<const T> load(std::string_view path);
  // Null when no file matches; a damaged file still throws.
  template <class T>
  std::shared_ptr<const T> try_load(std::string_view path);
  template <class T>
  bool exists(std::string_view path) const {
    return locate(path, T::resource_extensions()).has_value();
  }

  void clear_cache();

 private:
  Resources();
  std::shared_ptr<const void> cached(std::type_index type, std::string_view path) const;
  // Keeps the first copy stored and returns it: two threads that load one resource at once
  // share one copy (pictures are told apart by identity).
  std::shared_ptr<const void> store(std::type_index type, std::string_view path, std::shared_ptr<const void> value);

  std::vector<std::filesystem::path> roots_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>, std::less<>> cache_;
};

template <class T>
std::shared_ptr<const T> Resources::try_load(std::string_view path) {
  const std::type_index type(typeid(T));
  if (auto hit = cached(type, path)) return std::static_pointer_cast<const T>(hit);
  const auto file = locate(path, T::resource_extensions());
  if (!file) return nullptr;
  return std::static_pointer_cast<const T>(store(type, path, T::load_resource(*file, path)));
}

template <class T>
std::shared_ptr<const T> Resources::load(std::string_view path) {
  auto loaded = try_load<T>(path);
  if (!loaded) throw ResourceError("resource not found: " + std::string(path));
  return loaded;
}

}  // namespace engine
