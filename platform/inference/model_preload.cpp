#include "platform/inference/model_preload.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <utility>

namespace platform::inference {
namespace {

// What tells one version of a model file from another.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stamp_of(const std::string& path) {
  std::error_code error;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  stamp.written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return stamp;
}

struct Preload {
  std::optional<FileStamp> stamp;  // the file as it was when the read began
  std::future<Model> model;
};

std::mutex& preloads_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Destroyed at exit after waiting for reads still under way (a future of std::async does).
std::map<std::string, Preload>& preloads() {
  static std::map<std::string, Preload> all;
  return all;
}

}  // namespace

void preload_model(const std::string& model_path, ModelReader read) {
  std::lock_guard lock(preloads_mutex());
  auto& all = preloads();
  if (all.contains(model_path)) return;
  Preload preload;
  preload.stamp = stamp_of(model_path);
  preload.model = std::async(std::launch::async, [model_path, read = std::move(read)] { return read(model_path); });
  all.emplace(model_path, std::move(preload));
}

bool model_preload_done(const std::string& model_path) {
  std::lock_guard lock(preloads_mutex());
  const auto found = preloads().find(model_path);
  return found == preloads().end() ||
         found->second.model.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<Model> take_preloaded_model(const std::string& model_path) {
  Preload preload;
  {
    std::lock_guard lock(preloads_mutex());
    const auto found = preloads().find(model_path);
    if (found == preloads().end()) return std::nullopt;
    preload = std::move(found->second);
    preloads().erase(found);
  }
  preload.model.wait();
  // Read before the file was replaced (or it could not be told apart): the caller reads it anew.
  if (!preload.stamp || preload.stamp != stamp_of(model_path)) return std::nullopt;
  return preload.model.get();  // or the read's error
}

}  // namespace platform::inference
