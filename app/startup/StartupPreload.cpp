#include "app/startup/StartupPreload.h"

#include <future>
#include <mutex>
#include <set>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "engine/ui/services.h"

namespace Project::Common::Scripts {
namespace {

std::mutex& ReadsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Waited for at exit, so no read outlives the resource cache.
std::vector<std::future<void>>& Reads() {
  static std::vector<std::future<void>> reads;
  return reads;
}

// Loads `resource` as a T when a file of that kind has its name; a damaged one is left for the
// build to report.
template <class T>
std::shared_ptr<const T> ReadIfThere(const std::string& resource) {
  auto& resources = engine::Resources::instance();
  if (!resources.exists<T>(resource)) return nullptr;
  try {
    return resources.load<T>(resource);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void ReadPrefab(const std::string& path, std::set<std::string>& seen) {
  if (!seen.insert(path).second) return;
  const auto prefab = ReadIfThere<engine::Prefab>(path);
  if (!prefab) return;
  for (const std::string& value : prefab->text_values()) {
    // Node paths and screen texts name no file and cost a look in the resource folders.
    if (value.empty() || value.size() > 200 || seen.contains(value)) continue;
    ReadIfThere<engine::ui::Sprite>(value);
    ReadIfThere<engine::audio::AudioClip>(value);
    ReadPrefab(value, seen);  // a template the screen makes
  }
}

}  // namespace

void StartupPreload::Start(std::vector<std::string> prefabs) {
  // Made before the list of reads, so that at exit the cache is gone only after the reads.
  engine::Resources::instance();
  std::lock_guard lock(ReadsMutex());
  Reads().push_back(std::async(std::launch::async, [prefabs = std::move(prefabs)] {
    std::set<std::string> seen;
    for (const std::string& path : prefabs) ReadPrefab(path, seen);
  }));
}

void StartupPreload::Wait() {
  std::vector<std::future<void>> reads;
  {
    std::lock_guard lock(ReadsMutex());
    reads.swap(Reads());
  }
  for (auto& read : reads) read.wait();
}

}  // namespace Project::Common::Scripts
