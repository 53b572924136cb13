#pragma once
// The desktop window: an SDL2 window with a hardware renderer (software when none) that shows
// the canvas picture scaled to fit, letterboxed, and turns SDL events into Input. The canvas has
// the portrait reference resolution; window pixels are mapped back to canvas pixels.
#include <memory>
#include <span>
#include <string>

#include "base/signal.h"
#include "engine/input/input.h"
#include "engine/render/geometry.h"
#include "engine/render/image.h"

namespace engine::render {

class Window {
 public:
  // Throws std::runtime_error when no window can open (no display).
  Window(const std::string& title, int canvas_width, int canvas_height);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // True when a display is there to open a window on.
  static bool display_available();

  // Feeds this frame's events into `input` (after input.begin_frame()). False once the user
  // closed the window.
  bool pump_events(input::Input& input);
  void present(const Image& canvas);
  // Shows the picture again, uploading only the regions that changed since the last present
  // (none: the last picture is shown as it was).
  void present(const Image& canvas, std::span<const RectI> changed);
  // Text input (the on-screen keyboard on a phone) while an input field has the focus.
  void set_text_input(bool on);
  // Where the caret is (canvas pixels), so that an input method puts its candidate list beside it.
  void set_text_input_rect(const RectF& canvas_rect);
  const char* renderer_name() const;
  // True while the game is out of the player's sight (minimised, another window in front, or on
  // a phone sent to the background), raised by pump_events once per change: the engine's
  // application pause.
  bool paused() const;

  base::Signal<bool> application_paused;

 private:
  void update_paused();
  Vec2 to_canvas(float window_x, float window_y) const;
  // The canvas's scale and letterbox offset inside the window (window coordinates).
  void canvas_placement(float& scale, float& offset_x, float& offset_y) const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
