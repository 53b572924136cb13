#pragma once
// The screen: every frame it lays out and draws the world renderers and the canvases of the
// loaded scenes into one picture (the window shows it, a headless run saves it), and turns the
// pointers of Input into UI events, hit-testing from the top (canvas sorting order, then draw
// order) through masks and canvas groups.
#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/Input.h"
#include "engine/render/Image.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Canvas;

// Receives the keyboard while it has the focus (an input field).
class Focusable {
 public:
  virtual ~Focusable() = default;
  virtual void on_focus_lost() = 0;
  // Where its caret is (screen pixels), for the input method's candidate list; empty: unknown.
  virtual render::RectF caret_rect() { return {}; }
};

class Screen {
 public:
  Screen(Engine& engine, input::Input& input, int width = 1080, int height = 1920, Services* services = nullptr);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The screen made most recently that is still alive.
  static Screen* current();

  int width() const { return width_; }
  int height() const { return height_; }
  render::Image& frame() { return frame_; }
  Services& services() { return *services_; }
  input::Input& input() { return input_; }
  Engine& engine() { return engine_; }
  Color clear_color{0.08f, 0.07f, 0.16f, 1};
  float drag_threshold = 12;  // pixels a pointer moves before a press becomes a drag

  // The frame's passes (the engine runs them itself: events before updates, drawing on render).
  void layout();
  void draw();
  void dispatch_pointer_events();

  // The topmost node whose graphic takes pointer hits at this pixel (from the last draw).
  Node* raycast(Vec2 screen) const;
  std::vector<Node*> raycast_all(Vec2 screen) const;

  void set_focus(Component* c);
  Component* focus() const { return focus_.get(); }
  bool text_input_wanted() const { return focus_.get() != nullptr; }
  // The focused field's caret box, or an empty one.
  render::RectF text_input_rect() const;
  // Drawing time of the last frame, for the benchmark and the log.
  int frames_drawn() const { return frames_; }

 private:
  struct Hit {
    Weak<Graphic> graphic;
    render::RectF rect;
    render::RectI clip;
  };
  struct PointerState {
    bool down = false;
    Weak<Node> hovered, pressed, target;
    Weak<Component> downHandler, clickHandler, dragHandler;
    Vec2 pressPos, lastPos;
    bool dragging = false, eligibleForClick = false;
    double lastClickTime = -10;
    int clickCount = 0;
  };
  std::vector<Canvas*> sorted_canvases() const;
  void layout_canvas(Canvas& c);
  void draw_node(Node& n, render::Painter& p, DrawContext& ctx, bool blocks);
  void handle_pointer(const input::Pointer& ptr);

  Engine& engine_;
  input::Input& input_;
  int width_, height_;
  render::Image frame_;
  Services* services_;
  std::vector<Hit> hits_;
  std::map<int, PointerState> pointers_;
  Weak<Component> focus_;
  int frames_ = 0;
  Screen* previous_ = nullptr;
  Signal<>::Id beforeUpdate_ = 0, render_ = 0;
};

// The first component implementing `T` on `from` or its ancestors (active and enabled).
template <class T>
T* find_handler(Node* from, Component** owner = nullptr);

}  // namespace engine::ui

#include "engine/ui/Screen.inl"
