// Renders the game's screens and templates headless into PNG files to be looked at.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/paths.h"
#include "engine/ui/ui_components.h"
#include "platform/analytics/emulated_analytics.h"
#include "tools/screenshots/Shots.h"

namespace {

using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;

// Hands back 2 so that main can return it directly as the exit status for a bad command line.
int usage() {
  std::fputs(
      "usage: screenshots [--out DIR] [--list] [NAME...]\n"
      "  renders each named shot (all without names) to DIR/NAME.png (default /tmp/tramzo-screenshots)\n",
      stderr);
  return 2;
}

// One shot in a harness of its own, with a fresh data folder and analytics kept in memory, so
// no shot sees what another left behind.
void take(const screenshots::Shot& shot, const std::filesystem::path& out) {
  const auto folder = std::filesystem::temp_directory_path() / "tramzo-screenshots-data" / shot.name;
  // A folder left by an earlier run would otherwise leak its saved data into this shot.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Both paths and the Forget below come before the harness, so that the stage starts from the
  // fresh folder.
  engine::set_persistent_data_path(folder);
  Kavlo::Helpers::GameData::path = folder / "data.xml";
  DataManager::Forget();
  auto sink = std::make_shared<platform::analytics::MemorySink>();
  auto analytics = std::make_unique<platform::analytics::EmulatedAnalytics>(sink, PlatformServices::UtcNow);
  analytics->initialize();
  PlatformServices::UseAnalytics(std::move(analytics));
  {
    // The inner scope ends the harness before the analytics are taken away and the session data is
    // forgotten below.
    engine::testing::Harness h;
    engine::ui::register_ui_components();
    screenshots::ShotContext context{h, folder};
    shot.stage(context);
    h.screenshot(out / (shot.name + ".png"));
  }
  PlatformServices::UseAnalytics(nullptr);
  DataManager::Forget();
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = "/tmp/tramzo-screenshots";
  std::vector<std::string> names;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A trailing --out with no folder after it fails this test, falls through to the dash check
    // and ends in usage.
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--list") {
      list = true;
    } else if (arg.starts_with("-")) {
      return usage();
    } else {
      names.push_back(arg);
    }
  }
  const auto& shots = screenshots::all_shots();
  // Names given beside --list are parsed but play no part, since the listing returns before they
  // are looked up.
  if (list) {
    for (const auto& shot : shots) std::printf("%-24s %s\n", shot.name.c_str(), shot.description.c_str());
    return 0;
  }
  std::vector<const screenshots::Shot*> chosen;
  for (const auto& name : names) {
    const screenshots::Shot* found = nullptr;
    for (const auto& shot : shots) found = shot.name == name ? &shot : found;
    // One unknown name ends the run with 2 before any shot is rendered, even when the other names
    // are right.
    if (found == nullptr) {
      std::fprintf(stderr, "screenshots: no shot named \"%s\" (see --list)\n", name.c_str());
      return 2;
    }
    chosen.push_back(found);
  }
  // Empty here means that no names were given, because an unknown one has already returned.
  if (chosen.empty()) {
    for (const auto& shot : shots) chosen.push_back(&shot);
  }
  std::error_code error;
  std::filesystem::create_directories(out, error);
  int failed = 0;
  for (const auto* shot : chosen) {
    // Caught per shot, so the rest still render: if one of three throws, two paths are printed and
    // the exit status is 1.
    try {
      take(*shot, out);
      std::printf("%s\n", (out / (shot->name + ".png")).c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "screenshots: %s: %s\n", shot->name.c_str(), e.what());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
