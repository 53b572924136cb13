/*
 * Opens an SDL window with a renderer, shows one finished canvas picture per call and turns SDL's
 * event queue into calls on Input. The constructor acquires the SDL objects in order and undoes
 * its own steps when it throws, since no destructor runs for a half-built object; the destructor
 * releases them in reverse. present uploads and shows the picture, while pumpEvents drains the
 * queue and translates keys, shortcuts and compositions through the small helpers above it. The
 * logical size set at construction is what lets mouse positions pass through unchanged.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/input/Clipboard.h"

namespace engine::render {

namespace {
// SDL's clipboard (the desktop's), used while a window is open.
class SdlClipboard : public input::ClipboardBackend {
 public:
  // SDL hands over a buffer that the caller must release with SDL_free, so the text is copied out
  // first; a null result becomes an empty string.
  std::string text() override {
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
  }
  void set_text(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }
};
}  // namespace

// Window.h knows this only as an incomplete type, which keeps SDL's types out of that header and
// is why the destructor must be defined here, where the type is complete.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int canvasW = 0, canvasH = 0;
  SDL_RendererInfo info{};
  bool textInput = false;
  SDL_Rect textInputRect{};
  SdlClipboard clipboard;
};

bool Window::displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

Window::Window(const std::string& title, int canvasWidth, int canvasHeight) : impl_(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("no display for a window: ") + SDL_GetError());
  impl_->canvasW = canvasWidth;
  impl_->canvasH = canvasHeight;
  // A phone-shaped window that fits the desktop.
  SDL_DisplayMode mode;
  int h = 960;
  // For a canvas of 1080 x 1920 on a desktop 1080 high, h is 918 and w is 918 * 1080 / 1920 = 516.
  // The 960 above stands only when the desktop mode cannot be read.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) h = std::min(canvasHeight, static_cast<int>(mode.h * 0.85));
  int w = h * canvasWidth / canvasHeight;
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl_->window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(std::string("window did not open: ") + SDL_GetError());
  }
  impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl_->renderer) {
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());
  }
  SDL_GetRendererInfo(impl_->renderer, &impl_->info);
  // SDL reads this hint when a texture is created, so it has to come before SDL_CreateTexture to
  // give smooth scaling.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_RenderSetLogicalSize(impl_->renderer, canvasWidth, canvasHeight);
  impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     canvasWidth, canvasHeight);
  // Matches SDL to textInput, which starts false. setTextInput ignores a request equal to that
  // flag, so a text input already running would otherwise not be stopped by setTextInput(false).
  SDL_StopTextInput();
  // Compositions longer than SDL's fixed event buffer arrive whole, as SDL_TEXTEDITING_EXT.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  input::clipboard::use(&impl_->clipboard);
  // Touch screens send both finger and synthetic mouse events; we read the fingers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

Window::~Window() {
  // The clipboard module was given a pointer into impl_, which is freed after this body, so it is
  // detached first. The texture belongs to the renderer and the renderer to the window, hence the
  // order below.
  input::clipboard::use(nullptr);
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const char* Window::rendererName() const { return impl_->info.name ? impl_->info.name : "unknown"; }

Vec2 Window::toCanvas(float wx, float wy) const {
  // With a logical size set, SDL already reports mouse positions in canvas pixels.
  return {wx, wy};
}

void Window::canvasPlacement(float& scale, float& ox, float& oy) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  // The smaller ratio fits both sides. A 1080 x 1920 canvas in a 600 x 960 window gets min(0.556,
  // 0.5) = 0.5, so it is 540 wide, with ox = 30 and oy = 0.
  scale = std::min(static_cast<float>(ww) / impl_->canvasW, static_cast<float>(wh) / impl_->canvasH);
  ox = (ww - impl_->canvasW * scale) / 2;
  oy = (wh - impl_->canvasH * scale) / 2;
}

void Window::setTextInputRect(const RectF& r) {
  float scale, ox, oy;
  canvasPlacement(scale, ox, oy);
  SDL_Rect w{static_cast<int>(ox + r.x * scale), static_cast<int>(oy + r.y * scale),
             std::max(1, static_cast<int>(r.w * scale)), std::max(1, static_cast<int>(r.h * scale))};
  if (w.x == impl_->textInputRect.x && w.y == impl_->textInputRect.y && w.w == impl_->textInputRect.w &&
      w.h == impl_->textInputRect.h)
    return;
  impl_->textInputRect = w;
  SDL_SetTextInputRect(&w);
}

void Window::setTextInput(bool on) {
  if (on == impl_->textInput) return;
  impl_->textInput = on;
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

namespace {
bool mapKey(SDL_Keycode k, input::Key& out) {
  using input::Key;
  switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: out = Key::Escape; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: out = Key::Enter; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_DELETE: out = Key::Delete; return true;
    case SDLK_HOME: out = Key::Home; return true;
    case SDLK_END: out = Key::End; return true;
    case SDLK_TAB: out = Key::Tab; return true;
    case SDLK_LSHIFT: case SDLK_RSHIFT: out = Key::Shift; return true;
    default: return false;
  }
}

unsigned modifiersOf(Uint16 mod) {
  unsigned m = 0;
  if (mod & KMOD_SHIFT) m |= input::kShift;
  if (mod & KMOD_CTRL) m |= input::kCtrl;
  if (mod & KMOD_ALT) m |= input::kAlt;
  if (mod & KMOD_GUI) m |= input::kGui;
  return m;
}

// The editing shortcut a key press makes, if any. Letters are read from the layout when it
// gives a Latin letter and from the key's place otherwise, so that Ctrl+C still copies with a
// Persian layout switched on.
bool mapShortcut(const SDL_Keysym& key, input::Shortcut& out) {
  using input::Shortcut;
  // Alt rules a command out because some systems report AltGr as Ctrl+Alt, and that combination
  // must stay free for typing characters.
  const bool command = (key.mod & (KMOD_CTRL | KMOD_GUI)) && !(key.mod & KMOD_ALT);
  const bool shift = key.mod & KMOD_SHIFT;
  if (key.sym == SDLK_INSERT && command) return out = Shortcut::Copy, true;
  if (key.sym == SDLK_INSERT && shift) return out = Shortcut::Paste, true;
  if (key.sym == SDLK_DELETE && shift && !command) return out = Shortcut::Cut, true;
  if (!command) return false;
  SDL_Keycode letter = key.sym;
  // The symbol wins while it is a to z, so Ctrl+A follows the key's label on a French layout.
  // Otherwise the four places below stand in; another key keeps its symbol and falls to the
  // default.
  if (letter < SDLK_a || letter > SDLK_z) {
    switch (key.scancode) {
      case SDL_SCANCODE_A: letter = SDLK_a; break;
      case SDL_SCANCODE_C: letter = SDLK_c; break;
      case SDL_SCANCODE_X: letter = SDLK_x; break;
      case SDL_SCANCODE_V: letter = SDLK_v; break;
      default: break;
    }
  }
  switch (letter) {
    case SDLK_a: out = Shortcut::SelectAll; return true;
    case SDLK_c: out = Shortcut::Copy; return true;
    case SDLK_x: out = Shortcut::Cut; return true;
    case SDLK_v: out = Shortcut::Paste; return true;
    default: return false;
  }
}

// SDL counts the composition's cursor in characters; the text is UTF-8.
int characterCount(const char* utf8) {
  int n = 0;
  for (const char* p = utf8; *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

bool Window::pumpEvents(input::Input& in) {
  bool open = true;
  if (in.take_composition_drop()) SDL_ClearComposition();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_MOUSEMOTION:
        // Mouse events that SDL makes from touches are skipped here as well, or one touch could
        // reach Input both as a finger and as a mouse.
        if (e.motion.which != SDL_TOUCH_MOUSEID) in.mouse_moved(toCanvas(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          in.mouse_button(e.type == SDL_MOUSEBUTTONDOWN, toCanvas(e.button.x, e.button.y));
        break;
      case SDL_MOUSEWHEEL: in.mouse_wheel(static_cast<float>(e.wheel.y)); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are 0..1 of the window; the canvas fills it (up to the letterbox).
        int ww = 1, wh = 1;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        float scale, ox, oy;
        canvasPlacement(scale, ox, oy);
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
        // Modifiers go in ahead of the key or shortcut, on releases too, so Input handles each
        // with the state that came with this event.
        in.modifiers_changed(modifiersOf(e.key.keysym.mod));
        input::Shortcut shortcut;
        if (down && mapShortcut(e.key.keysym, shortcut)) {
          in.shortcut(shortcut);
          break;  // Shift+Delete cuts; it deletes nothing besides
        }
        input::Key k;
        if (mapKey(e.key.keysym.sym, k)) in.key(k, down, e.key.repeat != 0);
        break;
      }
      case SDL_TEXTINPUT: in.text_typed(e.text.text); break;
      case SDL_TEXTEDITING: {
        int n = characterCount(e.edit.text);
        // The cursor is held within the text's character count, so a start past the end becomes
        // the end.
        in.text_editing(e.edit.text, std::min(e.edit.start, n), e.edit.length);
        break;
      }
      case SDL_TEXTEDITING_EXT: {
        const char* t = e.editExt.text ? e.editExt.text : "";
        in.text_editing(t, std::min(e.editExt.start, characterCount(t)), e.editExt.length);
        // The extended event's text is heap memory owned by the receiver, so it is freed once
        // text_editing has returned.
        SDL_free(e.editExt.text);
        break;
      }
      default: break;
    }
  }
  return open;
}

void Window::present(const Image& canvas) {
  // The update covers the whole texture, so the canvas must be at least as large as the one the
  // window was built with; a row is width * 4 bytes.
  SDL_UpdateTexture(impl_->texture, nullptr, canvas.row(0), canvas.width() * 4);
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  // Clearing paints the letterbox bars too, which the copy below does not reach.
  SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);
}

}  // namespace engine::render
