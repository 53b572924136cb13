#pragma once
// Runs the client: in a window (SDL2 hardware renderer, input, the keyboard for text fields),
// or headless (offscreen, a fixed 60 frames a second on a fake clock) for tests and screenshots.
//   --headless            no window, no audio device
//   --scene NAME          the scene to open
//   --frames N            stop after N frames (headless: default 1)
//   --screenshot FILE     after the last frame write what the screen shows as a PNG
//   --size WxH            screen pixels (default 1080x1920, the reference resolution)
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine::ui {

struct ClientOptions {
  bool headless = false;
  std::string scene;
  int frames = -1;  // -1: until the window closes (headless: 1)
  std::string screenshot;
  int width = 1080, height = 1920;
  bool help = false;
};

// Reads the options above from `args` (without the program name). Unknown options are left in
// `rest` for the caller; a malformed value is an error text.
std::optional<std::string> parse_client_options(const std::vector<std::string>& args, ClientOptions& out,
                                                 std::vector<std::string>* rest = nullptr);
std::string client_options_help();

// Makes the engine, lets `setup` register scenes, loads the scene and runs the frames.
// Returns the process exit code (failures are written to stderr).
int run_client(const ClientOptions& options, const std::function<void(Engine&)>& setup);

}  // namespace engine::ui
