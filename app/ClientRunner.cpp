#include "app/ClientRunner.h"

#include <chrono>
#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "app/ClientScenes.h"
#include "app/FirstRunDemo.h"
#include "app/MatchDemo.h"
#include "app/NetworkFrames.h"
#include "app/StartupTimings.h"
#include "app/startup/StartupPreload.h"
#include "app/services/DesktopShell.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/core.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "engine/ui/screen.h"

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
  // No read ahead outlives the run, however it ends.
  struct PreloadsEnded {
    ~PreloadsEnded() { Project::Common::Scripts::StartupPreload::Wait(); }
  } preloads_ended;
  if (options.help) {
    out << client_usage();
    return 0;
  }
  StartupTimings timings(options.timings ? &err : nullptr);
  if (!options.data_folder.empty()) engine::set_persistent_data_path(options.data_folder);
  try {
    Kavlo::Settings::ClientSettings::Install(Kavlo::Settings::ClientSettings::Load(
        engine::persistent_data_path() / Kavlo::Settings::ClientSettings::kFileName, options.settings));
  } catch (const Kavlo::Settings::SettingsError& error) {
    err << "tramzo-client: " << error.what() << "\n";
    return 2;
  }

  // The first screen's pictures and sounds are read while the engine, the screen and its fonts open.
  if (!options.list_scenes) Project::Common::Scripts::StartupPreload::Start({"Scenes/" + options.scene});

  engine::FakeClock stepped_clock;
  engine::EngineOptions engine_options;
  engine_options.max_frame_delta = kLongestFrame;
  if (options.headless) engine_options.frame_clock = &stepped_clock;
  engine::Engine engine(engine_options);
  NetworkFrames network(engine);
  auto& scenes = engine.scene_manager();
  register_client_scenes(scenes);
  timings.mark("engine made, components registered");

  // Questions about the scenes are answered before any window or sound device opens.
  if (options.list_scenes) {
    for (const auto& name : scenes.scene_names()) out << name << "\n";
    return 0;
  }
  if (!scenes.has_scene(options.scene)) {
    err << "tramzo-client: no scene named '" << options.scene << "'; the known scenes are:\n";
    for (const auto& name : scenes.scene_names()) err << "  " << name << "\n";
    return 2;
  }
  if (!options.headless && !engine::render::Window::display_available()) {
    err << "tramzo-client: no display for a window; run with --headless (add --screenshot FILE.png to see a frame)\n";
    return 3;
  }

  // The screen draws every frame offscreen; a window (when there is a display) shows it and
  // feeds the input.
  engine::input::Input input;
  engine::ui::Screen screen(engine, input, options.width, options.height);
  // Sound: silent headless, and silent (with one line in the log) where no audio device opens.
  engine::audio::AudioSystem audio(options.headless);
  std::unique_ptr<engine::render::Window> window;
  if (!options.headless) {
    try {
      window = std::make_unique<engine::render::Window>("Tramzo", options.width, options.height);
      // The window going out of sight is the phone's app pause (advert timers stop meanwhile).
      window->application_paused.connect([&engine](bool paused) { engine.application_paused.emit(paused); });
    } catch (const std::exception& e) {
      err << "tramzo-client: " << e.what() << "\n";
      return 3;
    }
  }
  // What the phone's system would show: due notifications and intents, as banners.
  DesktopShell desktop(engine);
  timings.mark("screen, sound and shell open");
  if (options.from_notification != 0 && !DesktopShell::OpenedFromNotification(options.from_notification)) {
    err << "tramzo-client: no notification " << options.from_notification << " has been shown\n";
    return 2;
  }
  engine::Weak<MatchDemo> demo;
  engine::Weak<FirstRunDemo> firstRun;
  if (options.autoplay) {
    firstRun = &scenes.persistent_scene().create_node("FirstRunDemo").add_component<FirstRunDemo>();
    firstRun->report = [&out](const std::string& line) { out << line << std::endl; };
  } else if (options.play_match) {
    // The demo brings the menu itself once it has signed in.
    demo = &scenes.persistent_scene().create_node("MatchDemo").add_component<MatchDemo>();
    demo->report = [&out](const std::string& line) { out << line << std::endl; };
  }
  scenes.load(options.scene);
  if (scenes.active_scene_name() != options.scene) {
    err << "tramzo-client: scene '" << options.scene << "' failed to load\n";
    return 1;
  }
  timings.mark("scene '" + options.scene + "' loaded");

  using Clock = std::chrono::steady_clock;
  auto next_frame = Clock::now();
  // A headless screenshot without a frame count is of the first frame.
  const std::int64_t frames = options.frames == 0 && options.headless && !options.screenshot.empty() ? 1 : options.frames;
  for (std::int64_t frame = 0; frames == 0 || frame < frames; ++frame) {
    input.begin_frame();
    if (MatchDemo* player = demo.get()) player->Play();
    if (FirstRunDemo* player = firstRun.get()) player->Play();
    if (options.headless) {
      stepped_clock.advance(kFrame);
      // A match is played against servers that count real time: the frames keep its pace.
      if (options.play_match || options.autoplay) {
        next_frame += std::chrono::microseconds(kFrame);
        if (Clock::now() > next_frame + std::chrono::milliseconds(100)) next_frame = Clock::now();
        platform::net::IoPump::shared().run_for(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(Clock::duration::zero(), next_frame - Clock::now())));
        std::this_thread::sleep_until(next_frame);  // the pump returns early when it has nothing to do
      }
    } else {
      next_frame += std::chrono::microseconds(kFrame);
      // After a stall, pace from now instead of racing to catch up.
      if (Clock::now() > next_frame + std::chrono::milliseconds(100)) next_frame = Clock::now();
      std::this_thread::sleep_until(next_frame);
      if (!window->pump_events(input)) break;
    }
    engine.step();
    audio.advance(engine.delta_time());
    if (window) {
      window->set_text_input(screen.text_input_wanted());
      if (screen.text_input_wanted()) window->set_text_input_rect(screen.text_input_rect());
      window->present(screen.frame(), screen.repainted_regions());
    }
    if (options.timings) timings.mark("frame " + std::to_string(frame) + " of '" + scenes.active_scene_name() + "'");
    if (engine.quit_requested()) break;
    if (!options.exit_on_scene.empty() && scenes.active_scene_name() == options.exit_on_scene) {
      out << "reached scene '" << options.exit_on_scene << "'\n";
      break;
    }
  }
  print_summary(engine, out);
  if (!options.screenshot.empty()) {
    try {
      screen.frame().save_png(options.screenshot);
      out << "screenshot: " << options.screenshot << " (" << options.width << "x" << options.height << ")\n";
    } catch (const std::exception& e) {
      err << "tramzo-client: " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace client
