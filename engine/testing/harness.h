#pragma once
// A headless engine for tests and benchmarks, set up as the client runs headless: fake frame and
// wall clocks, the process's resource folders, a silent audio system, an offscreen screen and
// the input layer.
// Nodes are addressed by path ("Canvas/Dialog/Yes") and acted on by name: a tap, a drag, typed
// text and the back key all go through the input layer as a player's finger and keyboard would,
// one frame per event, so what is tested is what the player gets.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/geometry.h"
#include "engine/ui/screen.h"

namespace engine::testing {

// An action that cannot be done as asked: a missing node, a node with nothing to tap.
class HarnessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HarnessOptions {
  int width = 1080;
  int height = 1920;
};

class Harness {
 public:
  static constexpr Microseconds kFrame = 16'667;                          // 60 frames a second
  static constexpr Microseconds kLongestFrame = 333'333;                  // as the client caps a stall
  static constexpr Microseconds kWallClockStart = 1'700'000'000'000'000;  // 14 November 2023, UTC

  explicit Harness(HarnessOptions options = {});
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Engine& engine() { return engine_; }
  SceneManager& scenes() { return engine_.scene_manager(); }
  input::Input& input() { return input_; }
  ui::Screen& screen() { return screen_; }
  audio::AudioSystem& audio() { return audio_; }
  FakeClock& frame_clock() { return frame_clock_; }
  FakeClock& wall_clock() { return wall_clock_; }

  // --- scenes ---
  // Loads a registered or prefab scene in place of the loaded ones and runs its first frame,
  // which lays it out. Throws when there is no such scene or it fails to load.
  Scene& load_scene(std::string_view name);
  // A scene to build into, made (and loaded additively) when none is loaded.
  Scene& scene();

  // --- time ---
  // Runs `count` frames of `frame` each; events fed to input() before go to the first of them.
  void step_frames(int count = 1, Microseconds frame = kFrame);
  // Runs whole frames, and a shorter last one, until exactly `seconds` have passed.
  void step_seconds(double seconds);

  // --- finding ---
  // The node at "Root/Child/…" in any loaded scene; throws naming the deepest part that exists.
  Node& node(std::string_view path);
  // The words of the Text component at `path`.
  const std::string& text(std::string_view path);
  // The centre of the node's rectangle on the screen, in pixels (y down); throws when the node
  // is inactive, has no rectangle or no area on the screen, or lies off it.
  Vec2 centre(std::string_view path);

  // --- the finger (every event is one frame) ---
  void press(Vec2 point);
  void move(Vec2 point);
  void release(Vec2 point);
  void tap(Vec2 point);
  void tap(std::string_view path);
  // Press at `from`, `moves` even steps to `to`, release there.
  void drag(Vec2 from, Vec2 to, int moves = 6);
  void drag(std::string_view from, std::string_view to, int moves = 6);
  // As drag() but the finger stays down at `to` (release() it later).
  void drag_and_hold(Vec2 from, Vec2 to, int moves = 6);
  // One touch event of finger `id` (for several fingers at once); several in one frame go
  // through input() and step_frames().
  void finger(int id, input::TouchPhase phase, Vec2 point);

  // --- the keyboard ---
  // Types committed text into the field that has the focus; throws when none has it.
  void type(std::string_view text);
  // A key down in one frame and up in the next.
  void key(input::Key key);
  // The Android back key (Escape on a desktop).
  void back() { key(input::Key::Back); }
  // An editing command of the keyboard (select all, copy, cut, paste), in one frame.
  void shortcut(input::Shortcut command);

  // Saves the picture of the last frame (drawn offscreen at its end) as a PNG.
  void screenshot(const std::filesystem::path& file);

 private:
  FakeClock frame_clock_{0};
  FakeClock wall_clock_{kWallClockStart};
  Engine engine_;
  input::Input input_;
  ui::Screen screen_;
  audio::AudioSystem audio_{true};  // silent, as headless runs are
};

}  // namespace engine::testing
