/*
 * Feeds mouse, finger, key and text events straight into Input, with no window, and reads back
 * what a frame would see. Order matters: begin_frame comes first and clears what belongs to one
 * frame, such as presses, releases and typed text, while held buttons, keys, modifiers and an open
 * composition carry over. The last test covers the clipboard when no window exists.
 */
#include <gtest/gtest.h>

#include "engine/input/clipboard.h"
#include "engine/input/input.h"

using namespace engine::input;

TEST(Input, MouseButtonPressedHeldReleasedPerFrame) {
  Input in;
  in.begin_frame();
  in.mouse_button(true, {10, 20});
  EXPECT_TRUE(in.mouse_button_down());
  EXPECT_TRUE(in.mouse_button_held());
  // No event follows in this frame, so only the held state is left from the press.
  in.begin_frame();
  EXPECT_FALSE(in.mouse_button_down());
  EXPECT_TRUE(in.mouse_button_held());
  in.mouse_moved({30, 40});
  in.mouse_button(false, {30, 40});
  EXPECT_TRUE(in.mouse_button_up());
  EXPECT_FALSE(in.mouse_button_held());
  EXPECT_EQ(in.mouse_position(), (Vec2{30, 40}));
  in.begin_frame();
  EXPECT_FALSE(in.mouse_button_up());
}

TEST(Input, TwoFingersAndTheirPhases) {
  Input in;
  in.begin_frame();
  in.finger(1, TouchPhase::Began, {100, 100});
  ASSERT_EQ(in.touch_count(), 1);
  // A finger that sends nothing in a frame is still listed, with its phase turned to Stationary.
  in.begin_frame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  in.finger(2, TouchPhase::Began, {300, 300});
  in.finger(1, TouchPhase::Moved, {110, 90});
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
  // The delta is the way moved in this frame, from (100, 100) to (110, 90).
  EXPECT_EQ(in.touch(0).delta, (Vec2{10, -10}));
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
  // The mouse stands in for a pointer only while no finger is down.
  EXPECT_EQ(in.pointers().size(), 2u);
  in.begin_frame();
  in.finger(1, TouchPhase::Ended, {110, 90});
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  // An ended finger stays listed for the rest of its frame so that its release can be seen. This
  // call drops it, and finger 2 moves up to index 0.
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).id, 2);
  in.finger(7, TouchPhase::Moved, {0, 0});  // never went down: ignored
  EXPECT_EQ(in.touch_count(), 1);
}

// Pressed and released must both be reported: the last phase alone would be Ended, and the press
// would be lost.
TEST(Input, ATapWithinOneFrameStillPressesAndReleases) {
  Input in;
  in.begin_frame();
  in.finger(3, TouchPhase::Began, {5, 5});
  in.finger(3, TouchPhase::Ended, {5, 5});
  auto ps = in.pointers();
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_TRUE(ps[0].pressed);
  EXPECT_TRUE(ps[0].released);
}

TEST(Input, BackKeyAndText) {
  Input in;
  in.begin_frame();
  in.key(Key::Escape, true);
  in.text_typed("سل");
  // Pieces typed within one frame are joined in the order they arrive.
  in.text_typed("ام");
  EXPECT_TRUE(in.back_pressed());
  EXPECT_EQ(in.typed_text(), "سلام");
  in.begin_frame();
  in.key(Key::Escape, true);  // key repeat: still held, not pressed again
  EXPECT_FALSE(in.back_pressed());
  EXPECT_TRUE(in.key_held(Key::Escape));
  EXPECT_TRUE(in.typed_text().empty());
}

TEST(Input, ShortcutsAndRepeatsCountInTheirFrame) {
  Input in;
  in.begin_frame();
  in.modifiers_changed(Modifier::Ctrl | Modifier::Shift);
  in.shortcut(Shortcut::Paste);
  in.key(Key::Backspace, true);
  EXPECT_TRUE(in.shortcut_pressed(Shortcut::Paste));
  EXPECT_FALSE(in.shortcut_pressed(Shortcut::Copy));
  EXPECT_TRUE(in.modifier_held(Modifier::Shift));
  EXPECT_FALSE(in.modifier_held(Modifier::Alt));
  in.begin_frame();
  EXPECT_FALSE(in.shortcut_pressed(Shortcut::Paste));
  EXPECT_TRUE(in.modifier_held(Modifier::Ctrl));  // held keys stay held
  // The third argument marks a keyboard repeat. A second down event without it changes nothing,
  // while one with it counts as a new press, which lets a held Backspace go on deleting.
  in.key(Key::Backspace, true);  // held down without a repeat: no new press
  EXPECT_FALSE(in.key_down(Key::Backspace));
  in.key(Key::Backspace, true, true);  // the keyboard repeats it
  EXPECT_TRUE(in.key_down(Key::Backspace));
}

TEST(Input, ACompositionLastsUntilCommittedOrDropped) {
  Input in;
  in.begin_frame();
  // The cursor counts letters, not bytes: these two letters take four bytes in UTF-8.
  in.text_editing("کت", 2, 0);
  in.begin_frame();
  EXPECT_EQ(in.composition(), (Composition{"کت", 2, 0}));  // not a per-frame event
  in.text_editing("کتا", 1, 2);
  EXPECT_EQ(in.composition(), (Composition{"کتا", 1, 2}));
  // Committed text ends the composition, so the same letters do not appear both as typed and as
  // being composed.
  in.text_typed("کتاب");
  EXPECT_EQ(in.typed_text(), "کتاب");
  EXPECT_EQ(in.composition(), Composition{});
  in.text_editing("x", 1, 0);
  // An empty editing text is how a composition is dropped without committing anything.
  in.text_editing("", 0, 0);
  EXPECT_EQ(in.composition(), Composition{});
}

TEST(Clipboard, WithoutAWindowItIsTheProcesssOwn) {
  clipboard::set_text("سلام");
  EXPECT_EQ(clipboard::text(), "سلام");
}
