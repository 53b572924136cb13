#pragma once
// Mouse, touch and key state for one frame. The window feeds it events (or a test does, through
// the same calls); game and UI code read it. Positions are in canvas pixels (the reference
// resolution), y down.
#include <string>
#include <utility>
#include <vector>

#include "engine/render/geometry.h"

namespace engine::input {

using render::Vec2;

enum class Key { Escape, Back = Escape, Left, Right, Up, Down, Enter, Backspace, Delete, Home, End, Tab, Shift, Count };

// Held modifier keys, as a bit set.
enum Modifier : unsigned { Shift = 1, Ctrl = 2, Alt = 4, Gui = 8 };

// Editing commands the keyboard gives (Ctrl+A/C/X/V, Cmd on a Mac, Shift+Delete, …).
enum class Shortcut { SelectAll, Copy, Cut, Paste, Count };

// Text an input method is still composing (not yet typed): shown at the caret until the
// method commits it as typed text or drops it. `cursor` and `length` are in characters of
// `text`: the method's own caret and the part of it that it marks as selected.
struct Composition {
  std::string text;
  int cursor = 0, length = 0;
  bool operator==(const Composition&) const = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  Vec2 position, delta;
  TouchPhase phase = TouchPhase::Began;
  bool began_this_frame = false;  // also true for a tap that went down and up within one frame
};

// A pointer as the UI sees it: a finger, or the mouse (id kMousePointer) when no finger is down.
struct Pointer {
  int id = 0;
  Vec2 position;
  bool pressed = false, held = false, released = false;
};
inline constexpr int kMousePointer = -1;

class Input {
 public:
  // Call once before feeding the next frame's events: clears this-frame flags, drops ended touches.
  void begin_frame();

  // --- events (from the window or a test) ---
  void mouse_moved(Vec2 position);
  void mouse_button(bool down, Vec2 position);
  void mouse_wheel(float dy) { wheel_ += dy; }
  void finger(int id, TouchPhase phase, Vec2 position);
  // `repeat`: the key is held and the keyboard repeats it (counts as pressed again).
  void key(Key key, bool down, bool repeat = false);
  void modifiers_changed(unsigned held) { modifiers_ = held; }
  void shortcut(Shortcut s) { shortcuts_[static_cast<size_t>(s)] = true; }
  // Committed text; it ends any composition in progress.
  void text_typed(const std::string& utf8);
  // The input method's composition so far (empty text: it has none any more).
  void text_editing(const std::string& utf8, int cursor, int length);
  // The field that was composing let go of the keyboard: forget the composition, and have the
  // window tell the input method to drop it too (take_composition_drop()).
  void drop_composition();
  bool take_composition_drop() { return std::exchange(composition_dropped_, false); }

  // --- queries ---
  bool mouse_button_down() const { return mouse_pressed_; }  // pressed this frame
  bool mouse_button_held() const { return mouse_held_; }
  bool mouse_button_up() const { return mouse_released_; }  // released this frame
  Vec2 mouse_position() const { return mouse_; }
  float wheel() const { return wheel_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  bool key_down(Key k) const { return keys_[idx(k)].pressed; }
  bool key_held(Key k) const { return keys_[idx(k)].held; }
  bool key_up(Key k) const { return keys_[idx(k)].released; }
  // The Android back key (Escape on desktop), pressed this frame.
  bool back_pressed() const { return key_down(Key::Back); }
  bool modifier_held(Modifier m) const {
    return (modifiers_ & m) != 0 || (m == Modifier::Shift && key_held(Key::Shift));
  }
  bool shortcut_pressed(Shortcut s) const { return shortcuts_[static_cast<size_t>(s)]; }
  const std::string& typed_text() const { return typed_; }
  // The composition as it stands now (it lasts across frames until committed or dropped).
  const Composition& composition() const { return composition_; }
  std::vector<Pointer> pointers() const;

 private:
  struct KeyState {
    bool pressed = false, held = false, released = false;
  };
  static size_t idx(Key k) { return static_cast<size_t>(k); }

  Vec2 mouse_;
  bool mouse_pressed_ = false, mouse_held_ = false, mouse_released_ = false;
  float wheel_ = 0;
  std::vector<Touch> touches_;
  KeyState keys_[static_cast<size_t>(Key::Count)];
  std::string typed_;
  unsigned modifiers_ = 0;
  bool shortcuts_[static_cast<size_t>(Shortcut::Count)] = {};
  Composition composition_;
  bool composition_dropped_ = false;
};

}  // namespace engine::input
