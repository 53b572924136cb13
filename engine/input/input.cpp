/*
 * Turns window events into state that can be read for one frame. begin_frame() clears what lasted
 * a single frame, the event calls then add to it, and pointers() merges fingers and mouse for the
 * UI.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace engine::input {

void Input::begin_frame() {
  mouse_pressed_ = mouse_released_ = false;
  wheel_ = 0;
  typed_.clear();
  for (bool& s : shortcuts_) s = false;
  for (KeyState& k : keys_) k.pressed = k.released = false;
  // Ended touches stay readable for the frame they ended in and go here, before the rest are reset
  // to Stationary.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = {};
    t.began_this_frame = false;
  }
}

void Input::mouse_moved(Vec2 position) { mouse_ = position; }

void Input::mouse_button(bool down, Vec2 position) {
  mouse_ = position;
  // Compared with the held state, so a repeated down is no new press. A click within one frame
  // leaves both pressed and released set.
  if (down && !mouse_held_) mouse_pressed_ = true;
  if (!down && mouse_held_) mouse_released_ = true;
  mouse_held_ = down;
}

void Input::finger(int id, TouchPhase phase, Vec2 position) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
  if (phase == TouchPhase::Began) {
    if (it == touches_.end()) {
      touches_.push_back({id, position, {}, TouchPhase::Began, true});
    } else {
      it->position = position;
      it->phase = TouchPhase::Began;
      it->began_this_frame = true;
    }
    return;
  }
  if (it == touches_.end()) return;  // a move or lift of a finger we never saw go down
  // Adds up the moves of a frame: 10 to 14 to 20 gives a delta of 10.
  it->delta = it->delta + (position - it->position);
  it->position = position;
  // A finger that went down and moved in the same frame still reports Began this frame.
  if (phase == TouchPhase::Moved && it->phase == TouchPhase::Began) return;
  it->phase = phase;
}

void Input::text_typed(const std::string& utf8) {
  typed_ += utf8;
  composition_ = {};
}

void Input::text_editing(const std::string& utf8, int cursor, int length) {
  if (utf8.empty()) {
    composition_ = {};
    return;
  }
  composition_ = {utf8, std::max(cursor, 0), std::max(length, 0)};
}

void Input::drop_composition() {
  if (composition_.text.empty()) return;
  composition_ = {};
  // Stays set across frames until take_composition_drop() reads it.
  composition_dropped_ = true;
}

void Input::key(Key k, bool down, bool repeat) {
  KeyState& s = keys_[idx(k)];
  if (down && (!s.held || repeat)) s.pressed = true;
  if (!down && s.held) s.released = true;
  s.held = down;
}

std::vector<Pointer> Input::pointers() const {
  std::vector<Pointer> out;
  for (const Touch& t : touches_) {
    bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    // A tap within one frame comes out as pressed and released but not held.
    out.push_back({t.id, t.position, t.began_this_frame, !ended, ended});
  }
  if (out.empty()) out.push_back({kMousePointer, mouse_, mouse_pressed_, mouse_held_, mouse_released_});
  return out;
}

}  // namespace engine::input
