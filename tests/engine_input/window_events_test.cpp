// The window's event pump, on SDL's display-less video driver: SDL events pushed as the
// desktop would send them must arrive in Input as the fields expect them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/clipboard.h"
#include "engine/render/window.h"

using namespace engine;

namespace {

// Opens a real Window on the dummy driver for each test. The helpers only queue SDL events;
// nothing reaches Input until pump runs.
class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before the window is made, since SDL reads the variable when its video part
    // starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window = std::make_unique<render::Window>("test", 108, 192);
    window->set_text_input(true);  // as when a field has the focus
    // Opening the window and turning on text input can queue events of their own; they are thrown
    // away so that the first pump sees just what the test pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // A test may have closed the window already; resetting an empty pointer does nothing.
  void TearDown() override { window.reset(); }

  // Type and state have to tell the same story, down or up. The mod argument is the modifier state
  // sent along with the key, so a test can give Ctrl+C in one event without pressing Ctrl first.
  // SDL copies a pushed event, so a local one is enough.
  void key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void editing(const char* text, int start, int length) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    // Copies one byte less than the buffer holds; the event was zeroed, so the text stays
    // terminated even when it is cut.
    std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
    e.edit.start = start;
    e.edit.length = length;
    SDL_PushEvent(&e);
  }
  void typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  void window_event(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    // SDL numbers its windows from 1.
    e.window.windowID = 1;
    SDL_PushEvent(&e);
  }
  void app_event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  // One call is one frame: whatever was pushed since the last pump arrives together. A failed
  // ASSERT here leaves only this helper, and the calling test goes on.
  void pump() {
    in.begin_frame();
    ASSERT_TRUE(window->pump_events(in));
  }

  std::unique_ptr<render::Window> window;
  input::Input in;
};

TEST_F(WindowEvents, EditingShortcutsWithEitherLayout) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    input::Shortcut expected;
  };
  const Case cases[] = {
      {SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, input::Shortcut::Copy},
      {SDLK_v, SDL_SCANCODE_V, KMOD_RGUI, input::Shortcut::Paste},  // Cmd on a Mac
      {0x0632, SDL_SCANCODE_C, KMOD_LCTRL, input::Shortcut::Copy},  // a Persian layout's letter on the C key
      {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, input::Shortcut::SelectAll},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LSHIFT, input::Shortcut::Cut},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT, input::Shortcut::Paste},
  };
  for (const Case& c : cases) {
    key(c.sym, c.scancode, c.mod);
    pump();
    // Goes through the whole enum, so a row also fails if its keys set off a second shortcut.
    for (int s = 0; s < static_cast<int>(input::Shortcut::Count); ++s)
      EXPECT_EQ(in.shortcut_pressed(static_cast<input::Shortcut>(s)), s == static_cast<int>(c.expected)) << c.sym << " " << s;
  }
  // Shift+Delete cut and deleted nothing; AltGr (Ctrl+Alt) with C types, it copies nothing.
  EXPECT_FALSE(in.key_down(input::Key::Delete));
  key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_RALT);
  pump();
  EXPECT_FALSE(in.shortcut_pressed(input::Shortcut::Copy));
}

// Shift is taken from the key events themselves: it goes down with the first one and comes up with
// the release, whose mod no longer carries it.
TEST_F(WindowEvents, ModifiersAndRepeatedKeys) {
  key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LSHIFT);
  pump();
  EXPECT_TRUE(in.modifier_held(input::Modifier::Shift));
  EXPECT_TRUE(in.key_down(input::Key::Backspace));
  // The last argument marks this as a keyboard repeat; with no key-up in between, only that makes
  // it count as a press again.
  key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LSHIFT, true, true);
  pump();
  EXPECT_TRUE(in.key_down(input::Key::Backspace));  // held down, the keyboard repeats it
  key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_NONE, false);
  pump();
  EXPECT_FALSE(in.modifier_held(input::Modifier::Shift));
}

TEST_F(WindowEvents, CompositionThenCommittedText) {
  editing("کت", 2, 0);
  pump();
  EXPECT_EQ(in.composition(), (input::Composition{"کت", 2, 0}));
  // The word has four letters, so cursor 9 becomes 4, which also shows that it is counted in
  // letters and not in the eight UTF-8 bytes. The length of 1 comes through unchanged.
  editing("کتاب", 9, 1);  // a cursor past the end is held to it
  pump();
  EXPECT_EQ(in.composition(), (input::Composition{"کتاب", 4, 1}));
  typed("کتاب");
  pump();
  EXPECT_EQ(in.typed_text(), "کتاب");
  EXPECT_EQ(in.composition(), input::Composition{});
}

// Checks both directions while the window is open, text set here and read through SDL and the
// reverse, and then that the clipboard still works once the window is gone.
TEST_F(WindowEvents, TheClipboardIsSdlsWhileTheWindowIsOpen) {
  input::clipboard::set_text("سلام");
  char* sdl = SDL_GetClipboardText();
  EXPECT_STREQ(sdl, "سلام");
  // SDL hands out a copy that the caller owns and must release with SDL_free.
  SDL_free(sdl);
  SDL_SetClipboardText("from the desktop");
  EXPECT_EQ(input::clipboard::text(), "from the desktop");
  window.reset();
  input::clipboard::set_text("local");
  EXPECT_EQ(input::clipboard::text(), "local");
}

// Losing the focus and being minimised are two reasons for one pause. The signal is raised when
// the first reason appears and again when the last one is gone: after focus lost, minimised and
// restored the window is still without focus, so the only signal so far is the first true.
TEST_F(WindowEvents, GoingOutOfSightPausesOnceAndComingBackResumesOnce) {
  std::vector<bool> raised;
  window->application_paused.connect([&](bool paused) { raised.push_back(paused); });
  struct Step {
    const char* what;
    Uint32 type;
    Uint8 window_event;
    std::vector<bool> raised;  // what the step adds
  };
  // The steps depend on each other: each starts from the state the one before it left, so their
  // order cannot be changed.
  const Step steps[] = {
      {"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, {true}},
      {"then minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, {}},
      {"restored, still behind another", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, {}},
      {"focus back", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, {false}},
      {"moved", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, {}},
      {"minimised with the focus", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, {true}},
      {"restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, {false}},
      {"the phone's home key", SDL_APP_WILLENTERBACKGROUND, 0, {true}},
      {"back to the app", SDL_APP_DIDENTERFOREGROUND, 0, {false}},
  };
  std::vector<bool> expected;
  for (const Step& step : steps) {
    // Window events share one SDL type and differ in their subtype, while the app events each have
    // a type of their own.
    if (step.type == SDL_WINDOWEVENT)
      window_event(step.window_event);
    else
      app_event(step.type);
    pump();
    expected.insert(expected.end(), step.raised.begin(), step.raised.end());
    // Comparing the whole history catches a signal raised twice as well as a missing one.
    EXPECT_EQ(raised, expected) << step.what;
    // The paused state must match the last signal raised, and be false when there has been none.
    EXPECT_EQ(window->paused(), !expected.empty() && expected.back()) << step.what;
  }
}

}  // namespace
