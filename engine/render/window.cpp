/*
 * Owns the SDL video subsystem, a window, its renderer and one streaming texture, and moves data
 * two ways between them and the engine. Going out, present() uploads canvas regions into the
 * texture and redraws it whole. Coming in, pump_events() drains SDL's queue, translates keys and
 * positions, and hands them to Input. The same loop sets three flags for what hides the game, from
 * which update_paused() derives a single pause state and signals its changes. The free functions
 * between the methods keep no state; they translate key codes, modifiers and text lengths.
 */
#include "engine/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/input/clipboard.h"

namespace engine::render {

namespace {
// SDL's clipboard (the desktop's), used while a window is open.
class SdlClipboard : public input::ClipboardBackend {
 public:
  std::string text() override {
    // SDL hands over a heap string that must go back through SDL_free, so it is copied into `out`
    // first. A null result becomes an empty string.
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
  }
  void set_text(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }
};
}  // namespace

// Keeps the SDL types out of the header. The raw pointers are owned here but released by hand, in
// ~Window or on the constructor's failure paths.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int canvas_w = 0, canvas_h = 0;
  SDL_RendererInfo info{};
  bool text_input = false;
  SDL_Rect text_input_rect{};
  SdlClipboard clipboard;
  // What hides the game; it is paused while any holds.
  bool minimised = false, unfocused = false, backgrounded = false;
  bool paused = false;
};

bool Window::display_available() {
#ifdef __ANDROID__
  return true;  // the activity's surface is always there
#endif
  // A variable that is set but empty counts as no display, hence the test of the first character
  // as well as the pointer.
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// A throw from a constructor skips ~Window, so each failure path below must itself undo what has
// been opened so far: first the subsystem, later the window too.
Window::Window(const std::string& title, int canvas_width, int canvas_height) : impl_(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("no display for a window: ") + SDL_GetError());
  impl_->canvas_w = canvas_width;
  impl_->canvas_h = canvas_height;
#ifdef __ANDROID__
  // The phone's whole screen; the canvas is letterboxed into it like any window.
  int w = 0, h = 0;
  const Uint32 flags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALLOW_HIGHDPI;
#else
  // A phone-shaped window that fits the desktop.
  SDL_DisplayMode mode;
  int h = 960;
  // At most 85% of the desktop's height, and no taller than the canvas. On a 1080-pixel-high
  // desktop a 1080 × 1920 canvas gets h = 918 and w = 918 * 1080 / 1920 = 516. If the mode can't
  // be read, 960 stands.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) h = std::min(canvas_height, static_cast<int>(mode.h * 0.85));
  // Multiplying before dividing matters in integers: canvas_width / canvas_height alone would be 0
  // for a portrait canvas.
  int w = h * canvas_width / canvas_height;
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl_->window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(std::string("window did not open: ") + SDL_GetError());
  }
  impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // The second try drops both acceleration and vsync, so with this renderer present() may return
  // without waiting for the display.
  if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl_->renderer) {
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());
  }
  SDL_GetRendererInfo(impl_->renderer, &impl_->info);
  // SDL reads this hint when a texture is created, so it has to be set before SDL_CreateTexture
  // below.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // From here on SDL scales and letterboxes what is drawn, and reports mouse events in canvas
  // pixels; to_canvas() depends on it.
  SDL_RenderSetLogicalSize(impl_->renderer, canvas_width, canvas_height);
  impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, canvas_width,
                                     canvas_height);
  // SDL may begin with text input switched on. Stopping it makes the real state agree with
  // text_input = false, which set_text_input() compares against.
  SDL_StopTextInput();
  // Compositions longer than SDL's fixed event buffer arrive whole, as SDL_TEXTEDITING_EXT.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // The clipboard layer now holds a pointer into impl_, which the destructor has to withdraw
  // before impl_ is freed.
  input::clipboard::use(&impl_->clipboard);
  // Touch screens send both finger and synthetic mouse events; we read the fingers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The back key reaches the game as a key (the navigation decides) instead of closing the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

Window::~Window() {
  // Withdrawn first, while the backend object still exists. After that the order is the reverse of
  // creation: the texture belongs to the renderer, and the renderer to the window.
  input::clipboard::use(nullptr);
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The name stays null when SDL_GetRendererInfo failed, because info starts zeroed.
const char* Window::renderer_name() const { return impl_->info.name ? impl_->info.name : "unknown"; }

Vec2 Window::to_canvas(float wx, float wy) const {
  // With a logical size set, SDL already reports mouse positions in canvas pixels.
  return {wx, wy};
}

// The smaller of the two ratios lets the whole canvas fit; the space left over is split evenly
// between both sides. A 1080 × 1920 canvas in a 540 × 1200 window gets scale = min(0.5, 0.625) =
// 0.5, ox = 0 and oy = (1200 - 960) / 2 = 120.
void Window::canvas_placement(float& scale, float& ox, float& oy) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  scale = std::min(static_cast<float>(ww) / impl_->canvas_w, static_cast<float>(wh) / impl_->canvas_h);
  ox = (ww - impl_->canvas_w * scale) / 2;
  oy = (wh - impl_->canvas_h * scale) / 2;
}

void Window::set_text_input_rect(const RectF& r) {
  float scale, ox, oy;
  canvas_placement(scale, ox, oy);
  // Canvas to window coordinates: scale, then add the letterbox offset. With scale 0.5 and offset
  // (0, 120), a caret at (100, 200) lands on (50, 220). A thin caret could truncate to width 0, so
  // both sides are kept at 1 or more.
  SDL_Rect w{static_cast<int>(ox + r.x * scale), static_cast<int>(oy + r.y * scale),
             std::max(1, static_cast<int>(r.w * scale)), std::max(1, static_cast<int>(r.h * scale))};
  // An unchanged rectangle is not sent again, so this can be called every frame. The comparison is
  // in window coordinates, so a resize that moves the caret does get through.
  if (w.x == impl_->text_input_rect.x && w.y == impl_->text_input_rect.y && w.w == impl_->text_input_rect.w &&
      w.h == impl_->text_input_rect.h)
    return;
  impl_->text_input_rect = w;
  SDL_SetTextInputRect(&w);
}

void Window::set_text_input(bool on) {
  // Only a change reaches SDL, so the caller may repeat the current state each frame without
  // restarting the keyboard.
  if (on == impl_->text_input) return;
  impl_->text_input = on;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

namespace {
// Translates by the layout's key symbol. `out` is written only when the result is true, so callers
// must test that before reading it.
bool map_key(SDL_Keycode k, input::Key& out) {
  using input::Key;
  switch (k) {
    case SDLK_ESCAPE:
    // Android's back button shares Escape, so one key means "back" on phone and desktop alike.
    case SDLK_AC_BACK:
      out = Key::Escape;
      return true;
    case SDLK_LEFT:
      out = Key::Left;
      return true;
    case SDLK_RIGHT:
      out = Key::Right;
      return true;
    case SDLK_UP:
      out = Key::Up;
      return true;
    case SDLK_DOWN:
      out = Key::Down;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = Key::Enter;
      return true;
    case SDLK_BACKSPACE:
      out = Key::Backspace;
      return true;
    case SDLK_DELETE:
      out = Key::Delete;
      return true;
    case SDLK_HOME:
      out = Key::Home;
      return true;
    case SDLK_END:
      out = Key::End;
      return true;
    case SDLK_TAB:
      out = Key::Tab;
      return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      out = Key::Shift;
      return true;
    default:
      return false;
  }
}

// The KMOD masks cover the left and right keys together, so the engine's bits don't tell the sides
// apart.
unsigned modifiers_of(Uint16 mod) {
  unsigned m = 0;
  if (mod & KMOD_SHIFT) m |= input::Modifier::Shift;
  if (mod & KMOD_CTRL) m |= input::Modifier::Ctrl;
  if (mod & KMOD_ALT) m |= input::Modifier::Alt;
  if (mod & KMOD_GUI) m |= input::Modifier::Gui;
  return m;
}

// The editing shortcut a key press makes, if any. Letters are read from the layout when it
// gives a Latin letter and from the key's place otherwise, so that Ctrl+C still copies with a
// Persian layout switched on.
bool map_shortcut(const SDL_Keysym& key, input::Shortcut& out) {
  using input::Shortcut;
  // Alt rules a command out, because some systems report AltGr, used for typing characters, as
  // Ctrl+Alt.
  const bool command = (key.mod & (KMOD_CTRL | KMOD_GUI)) && !(key.mod & KMOD_ALT);
  const bool shift = key.mod & KMOD_SHIFT;
  // The order of these tests decides the mixed cases: Ctrl+Shift+Insert copies, as the command
  // test comes first. The comma expression sets `out` and returns true.
  if (key.sym == SDLK_INSERT && command) return out = Shortcut::Copy, true;
  if (key.sym == SDLK_INSERT && shift) return out = Shortcut::Paste, true;
  // Ctrl+Shift+Delete is kept out of Cut; it falls through to the letter tests below, matches none
  // and returns false.
  if (key.sym == SDLK_DELETE && shift && !command) return out = Shortcut::Cut, true;
  if (!command) return false;
  SDL_Keycode letter = key.sym;
  // Only a symbol outside a to z falls back to the key's place. On a French layout the key that
  // types "a" therefore selects all, although it sits where an American keyboard has Q.
  if (letter < SDLK_a || letter > SDLK_z) {
    switch (key.scancode) {
      case SDL_SCANCODE_A:
        letter = SDLK_a;
        break;
      case SDL_SCANCODE_C:
        letter = SDLK_c;
        break;
      case SDL_SCANCODE_X:
        letter = SDLK_x;
        break;
      case SDL_SCANCODE_V:
        letter = SDLK_v;
        break;
      default:
        break;
    }
  }
  switch (letter) {
    case SDLK_a:
      out = Shortcut::SelectAll;
      return true;
    case SDLK_c:
      out = Shortcut::Copy;
      return true;
    case SDLK_x:
      out = Shortcut::Cut;
      return true;
    case SDLK_v:
      out = Shortcut::Paste;
      return true;
    default:
      return false;
  }
}

// SDL counts the composition's cursor in characters; the text is UTF-8.
int character_count(const char* utf8) {
  // Bytes of the form 10xxxxxx continue a character already counted, so only the others add to n:
  // "é" takes two bytes and counts as one.
  int n = 0;
  for (const char* p = utf8; *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

bool Window::pump_events(input::Input& in) {
  bool open = true;
  // Done before polling, so that the dropped composition is cleared before this frame's events are
  // handled.
  if (in.take_composition_drop()) SDL_ClearComposition();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // The loop goes on after a quit, so the events queued behind it are still delivered before
        // false is returned.
        open = false;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          // Focus and minimising are tracked apart because their events come separately and in no
          // fixed order. With one shared flag, a window restored but not yet focused would resume
          // too early.
          case SDL_WINDOWEVENT_FOCUS_LOST:
            impl_->unfocused = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            impl_->unfocused = false;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            impl_->minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            impl_->minimised = false;
            break;
          default:
            break;
        }
        // Runs after any window event, including those that changed no flag; update_paused()
        // filters out the repeats.
        update_paused();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERFOREGROUND:
        impl_->backgrounded = e.type == SDL_APP_WILLENTERBACKGROUND;
        update_paused();
        break;
      case SDL_MOUSEMOTION:
        // Mouse events made up from touches are dropped here as well as by the hint in the
        // constructor; otherwise one touch would count as finger and mouse both.
        if (e.motion.which != SDL_TOUCH_MOUSEID) in.mouse_moved(to_canvas(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          in.mouse_button(e.type == SDL_MOUSEBUTTONDOWN, to_canvas(e.button.x, e.button.y));
        break;
      case SDL_MOUSEWHEEL:
        in.mouse_wheel(static_cast<float>(e.wheel.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are 0..1 of the window; the canvas fills it (up to the letterbox).
        int ww = 1, wh = 1;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        float scale, ox, oy;
        canvas_placement(scale, ox, oy);
        Vec2 p{(e.tfinger.x * ww - ox) / scale, (e.tfinger.y * wh - oy) / scale};
        auto phase = e.type == SDL_FINGERDOWN ? input::TouchPhase::Began
                     : e.type == SDL_FINGERUP ? input::TouchPhase::Ended
                                              : input::TouchPhase::Moved;
        in.finger(static_cast<int>(e.tfinger.fingerId), phase, p);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        // Sent ahead of the key or shortcut, on press and release, so that Input already knows the
        // modifiers when it handles what follows.
        in.modifiers_changed(modifiers_of(e.key.keysym.mod));
        input::Shortcut shortcut;
        // Only the press can be a shortcut; a release goes on to map_key(). Tried first, since
        // Delete is also a plain key.
        if (down && map_shortcut(e.key.keysym, shortcut)) {
          in.shortcut(shortcut);
          break;  // Shift+Delete cuts; it deletes nothing besides
        }
        input::Key k;
        // Keys that map_key() doesn't know are dropped here. The characters they type arrive
        // separately, as SDL_TEXTINPUT.
        if (map_key(e.key.keysym.sym, k)) in.key(k, down, e.key.repeat != 0);
        break;
      }
      case SDL_TEXTINPUT:
        in.text_typed(e.text.text);
        break;
      case SDL_TEXTEDITING: {
        // Holds the cursor to the end of the composition: for the two-character text "ab", a start
        // of 5 becomes 2.
        int n = character_count(e.edit.text);
        in.text_editing(e.edit.text, std::min(e.edit.start, n), e.edit.length);
        break;
      }
      case SDL_TEXTEDITING_EXT: {
        const char* t = e.editExt.text ? e.editExt.text : "";
        in.text_editing(t, std::min(e.editExt.start, character_count(t)), e.editExt.length);
        // The receiver of this event owns its string and must free it. `t` may point to the same
        // memory, so this comes after its last use.
        SDL_free(e.editExt.text);
        break;
      }
      default:
        break;
    }
  }
  return open;
}

bool Window::paused() const { return impl_->paused; }

void Window::update_paused() {
  // Any one reason is enough to pause, and all must clear to resume. Losing focus and then being
  // minimised emits true once; false comes only when both are over.
  const bool now = impl_->minimised || impl_->unfocused || impl_->backgrounded;
  if (now == impl_->paused) return;
  // Stored before the signal goes out, so a listener that calls paused() sees the new value.
  impl_->paused = now;
  application_paused.emit(now);
}

void Window::present(const Image& canvas) {
  // One rectangle covering the canvas turns this into a full upload. The span points at a local,
  // which outlives the call below.
  const RectI all{0, 0, canvas.width(), canvas.height()};
  present(canvas, std::span<const RectI>(&all, 1));
}

// The texture keeps its pixels between calls, so regions not listed show what was uploaded
// earlier. Regions are clipped to the canvas but not to the texture, so the canvas must not be
// larger than the size given to the constructor.
void Window::present(const Image& canvas, std::span<const RectI> changed) {
  for (const RectI& r : changed) {
    const RectI c = r.intersect({0, 0, canvas.width(), canvas.height()});
    if (c.empty()) continue;
    const SDL_Rect area{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    // The source begins at the region's top-left pixel, but the pitch is that of a full canvas
    // row, 4 bytes a pixel: 4320 for a width of 1080, however narrow the region.
    SDL_UpdateTexture(impl_->texture, &area, canvas.row(c.y0) + c.x0, canvas.width() * 4);
  }
  // Clearing paints the letterbox bars black. It is needed at each present, as the back buffer's
  // contents can't be relied on after the previous one.
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);
}

}  // namespace engine::render
