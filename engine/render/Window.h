#pragma once
// The desktop window: an SDL2 window with a hardware renderer (software when none) that shows
// the canvas picture scaled to fit, letterboxed, and turns SDL events into Input. The canvas has
// the portrait reference resolution; window pixels are mapped back to canvas pixels.
#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/render/Image.h"

namespace engine::render {

class Window {
 public:
  // Throws std::runtime_error when no window can open (no display).
  Window(const std::string& title, int canvasWidth, int canvasHeight);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // True when a display is there to open a window on.
  static bool displayAvailable();

  // Feeds this frame's events into `input` (after input.begin_frame()). False once the user
  // closed the window.
  bool pumpEvents(input::Input& input);
  void present(const Image& canvas);
  // Text input (the on-screen keyboard on a phone) while an input field has the focus.
  void setTextInput(bool on);
  // Where the caret is (canvas pixels), so that an input method puts its candidate list beside it.
  void setTextInputRect(const RectF& canvasRect);
  const char* rendererName() const;

 private:
  Vec2 toCanvas(float windowX, float windowY) const;
  // The canvas's scale and letterbox offset inside the window (window coordinates).
  void canvasPlacement(float& scale, float& offsetX, float& offsetY) const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
