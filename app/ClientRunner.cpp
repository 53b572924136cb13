#include "app/ClientRunner.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "app/ClientScenes.h"
#include "engine/core/core.h"

namespace client {
namespace {

constexpr engine::Microseconds kFrame = 16'667;       // 60 frames a second
constexpr engine::Microseconds kLongestFrame = 333'333;  // a stall moves the game at most this far

void print_summary(engine::Engine& engine, std::ostream& out) {
  std::size_t nodes = 0;
  for (const auto* scene : engine.scene_manager().loaded_scenes()) nodes += scene->node_count();
  nodes += engine.scene_manager().persistent_scene().node_count();
  out << "ran " << engine.frame_count() << " frames (" << engine.time().time() << " s) of scene '"
      << engine.scene_manager().active_scene_name() << "': " << nodes << " nodes, "
      << engine.tweens().count() << " tweens, " << engine.routines().count() << " routines\n";
}

}  // namespace

int run_client(const ClientOptions& options, std::ostream& out, std::ostream& err) {
  if (options.help) {
    out << client_usage();
    return 0;
  }
  if (!options.data_folder.empty()) engine::set_persistent_data_path(options.data_folder);

  engine::FakeClock stepped_clock;
  engine::EngineOptions engine_options;
  engine_options.max_frame_delta = kLongestFrame;
  if (options.headless) engine_options.frame_clock = &stepped_clock;
  engine::Engine engine(engine_options);
  auto& scenes = engine.scene_manager();
  register_client_scenes(scenes);

  if (options.list_scenes) {
    for (const auto& name : known_scenes(scenes)) out << name << "\n";
    return 0;
  }
  if (!scenes.has_scene(options.scene)) {
    err << "tramzo-client: no scene named '" << options.scene << "' (see --list-scenes)\n";
    return 2;
  }
  scenes.load(options.scene);
  if (scenes.active_scene_name() != options.scene) {
    err << "tramzo-client: scene '" << options.scene << "' failed to load\n";
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  auto next_frame = Clock::now();
  for (std::int64_t frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
    if (options.headless) {
      stepped_clock.advance(kFrame);
    } else {
      next_frame += std::chrono::microseconds(kFrame);
      std::this_thread::sleep_until(next_frame);
    }
    engine.step();
    if (engine.quit_requested()) break;
  }
  print_summary(engine, out);
  return 0;
}

}  // namespace client
