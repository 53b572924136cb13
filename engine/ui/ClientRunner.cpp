/*
 * Turns command line arguments into options and drives the engine's frame loop with them. Both
 * modes build an engine, an input and a screen, let the caller's setup run, load the requested
 * scene and then step frame by frame. They differ in what paces the frames: a clock moved by hand
 * when headless, real time and window events otherwise. A screenshot is taken from the screen
 * after the loop has ended.
 */
#include "engine/ui/ClientRunner.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/scene_manager.h"
#include "engine/render/Window.h"
#include "engine/ui/Screen.h"

namespace engine::ui {

std::string client_options_help() {
  return "  --headless            render offscreen, without a window or an audio device\n"
         "  --scene NAME          open this scene\n"
         "  --frames N            stop after N frames (headless default: 1)\n"
         "  --screenshot FILE     write the last frame as a PNG picture\n"
         "  --size WxH            screen size in pixels (default 1080x1920)\n";
}

// Returns nothing on success. On an error the options read before it have already been written to
// `o`.
std::optional<std::string> parse_client_options(const std::vector<std::string>& args, ClientOptions& o,
                                                 std::vector<std::string>* rest) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` on to the value, so the loop doesn't read it again as an option. Gives nothing
    // when the option is the last argument.
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      (void)name;
      return args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--scene") {
      auto v = value("--scene");
      if (!v || v->empty()) return "--scene needs a scene name";
      o.scene = *v;
    } else if (a == "--frames") {
      auto v = value("--frames");
      try {
        size_t used = 0;
        if (!v) throw std::invalid_argument("");
        o.frames = std::stoi(*v, &used);
        // stoi stops at the first character it can't use: "12x" gives 12 with `used` 2 against a
        // size of 3, so it is refused. Its own exceptions, for no digits or too large a number,
        // end in the same catch.
        if (used != v->size() || o.frames < 1) throw std::invalid_argument("");
      } catch (const std::exception&) {
        return "--frames needs a whole number of at least 1";
      }
    } else if (a == "--screenshot") {
      auto v = value("--screenshot");
      if (!v || v->empty()) return "--screenshot needs a file name";
      o.screenshot = *v;
    } else if (a == "--size") {
      auto v = value("--size");
      int w = 0, h = 0;
      char x = 0;
      // The missing value is tested first, as v is dereferenced right after. "1080x1920" fills all
      // three items; each side must lie between 64 and 8192.
      if (!v || std::sscanf(v->c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 || h > 8192)
        return "--size needs WIDTHxHEIGHT, for example 1080x1920";
      o.width = w;
      o.height = h;
    } else if (rest) {
      rest->push_back(a);
    } else {
      return "unknown option: " + a;
    }
  }
  return std::nullopt;
}

namespace {
// One second, 1,000,000 microseconds, divided by 60 and rounded.
constexpr Microseconds kHeadlessFrame = 16'667;

// Catches the failure itself, so the caller gets a plain false and can choose the exit code.
bool saveShot(Screen& screen, const std::string& file) {
  try {
    screen.frame().savePng(file);
    std::fprintf(stderr, "screenshot written: %s (%dx%d)\n", file.c_str(), screen.width(), screen.height());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screenshot failed: %s\n", e.what());
    return false;
  }
}
}  // namespace

// Exit codes: 0 for a normal end, 1 for an exception or a failed screenshot, 2 for an unknown
// scene, 3 when there is no display. `help` isn't looked at here, so the caller has to act on it.
int run_client(const ClientOptions& o, const std::function<void(Engine&)>& setup) {
  try {
    if (o.headless) {
      // A fake clock: every headless frame is exactly 1/60 s, so runs repeat exactly.
      FakeClock frameClock(0);
      Engine engine({&frameClock, nullptr});
      input::Input input;
      Screen screen(engine, input, o.width, o.height);
      // Setup must come before the scene check, because it registers the scenes that has_scene()
      // looks for.
      setup(engine);
      if (!o.scene.empty()) {
        if (!engine.scene_manager().has_scene(o.scene)) {
          std::fprintf(stderr, "no scene named '%s'\n", o.scene.c_str());
          return 2;
        }
        engine.scene_manager().load(o.scene);
      }
      int frames = o.frames > 0 ? o.frames : 1;
      for (int i = 0; i < frames && !engine.quit_requested(); ++i) {
        // Time moves before the step, so the first frame already sees 16,667 microseconds on the
        // clock.
        frameClock.advance(kHeadlessFrame);
        engine.step();
        input.begin_frame();
      }
      if (!o.screenshot.empty() && !saveShot(screen, o.screenshot)) return 1;
      return 0;
    }

    if (!render::Window::displayAvailable()) {
      std::fprintf(stderr,
                   "No display was found, so no window can open. Run headless instead, for example:\n"
                   "  ./tramzo client --headless --scene %s --frames 60 --screenshot /tmp/tramzo.png\n",
                   o.scene.empty() ? "gallery" : o.scene.c_str());
      return 3;
    }
    Engine engine;
    input::Input input;
    Screen screen(engine, input, o.width, o.height);
    render::Window window("Tramzo", o.width, o.height);
    setup(engine);
    if (!o.scene.empty()) {
      if (!engine.scene_manager().has_scene(o.scene)) {
        std::fprintf(stderr, "no scene named '%s'\n", o.scene.c_str());
        return 2;
      }
      engine.scene_manager().load(o.scene);
    }
    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::microseconds(16'667);
    // A negative count has no limit; the loop then ends when the window closes or the engine asks
    // to quit.
    for (int i = 0; o.frames < 0 || i < o.frames; ++i) {
      auto started = clock::now();
      input.begin_frame();
      // Events are read before the step, so a frame reacts to the input that arrived ahead of it.
      if (!window.pumpEvents(input)) break;
      engine.step();
      if (engine.quit_requested()) break;
      window.setTextInput(screen.text_input_wanted());
      window.present(screen.frame());
      auto spent = clock::now() - started;
      // Waits out the rest of the frame: after 5 ms of work about 11.7 ms remain. A frame that
      // took longer goes straight on, and the lost time isn't made up.
      if (spent < frameTime) std::this_thread::sleep_for(frameTime - spent);
    }
    if (!o.screenshot.empty() && !saveShot(screen, o.screenshot)) return 1;
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "client failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace engine::ui
