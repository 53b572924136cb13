#pragma once
// The screen: every frame it lays out and draws the world renderers and the canvases of the
// loaded scenes into one picture (the window shows it, a headless run saves it), and turns the
// pointers of Input into UI events, hit-testing from the top (canvas sorting order, then draw
// order) through masks and canvas groups.
//
// A menu stands still most of the time, so a frame first describes what every graphic would
// paint (a fingerprint and the pixels it covers, without painting) and compares that with the
// last frame: only the regions where something appeared, went, changed or moved in the drawing
// order are painted again, and a frame in which nothing changed paints nothing. The picture is
// the same as painting everything. Graphics are compared by what they ask the painter to do, so
// a new kind of graphic needs no change here; one that changes a picture in place must hand the
// painter a new picture (or call repaint_all()).
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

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
  // Makes the next frame paint the whole screen.
  void repaint_all() { repaint_all_ = true; }
  // The screen regions the last frame painted (none when nothing on the screen changed).
  const std::vector<render::RectI>& repainted_regions() const { return repainted_; }

 private:
  struct Hit {
    Weak<Graphic> graphic;
    render::RectF rect;  // in the pixels of its layer
    render::RectI clip;
    int layer = -1;  // index into layers_, -1: the screen itself
  };
  // A rotated subtree drawn offscreen in the last frame, for hit-testing through it.
  struct Layer {
    int parent = -1;
    Affine2 to_screen, from_screen;  // this layer's pixels ↔ screen pixels
    render::RectI clip;              // the parent's clip it was put down through (parent's pixels)
    render::RectI region;            // the part of the layer that was drawn
  };
  struct PointerState {
    bool down = false;
    Weak<Node> hovered, pressed, target;
    Weak<Component> down_handler, click_handler, drag_handler;
    Vec2 press_pos, last_pos;
    bool dragging = false, eligible_for_click = false;
    double last_click_time = -10;
    int click_count = 0;
  };
  // Canvases that are roots of a UI tree (laid out from the screen), and every canvas drawn on
  // its own (those and the nested ones that override sorting) in drawing order.
  // What one graphic (or a rotated layer put down) painted in the last frame, in screen pixels.
  struct Drawn {
    const void* id;
    std::uint64_t hash;
    render::RectI bounds;
  };
  std::vector<Canvas*> root_canvases() const;
  std::vector<Canvas*> drawing_order() const;
  void layout_canvas(Canvas& c);
  void draw_canvas(Canvas& c, render::Painter& p, DrawContext& ctx);
  void draw_node(Node& n, render::Painter& p, DrawContext& ctx, bool blocks);
  // Draws `content` into a layer (painter and context of its own) and puts the layer down turned
  // as `rt` is. With `n` the layer is as large as that subtree's drawing, otherwise as large as
  // what of it can show.
  void draw_layer(const RectTransform& rt, Node* n, render::Painter& p, DrawContext& ctx,
                  const std::function<void(render::Painter&, DrawContext&)>& content);
  render::RectF subtree_bounds(Node& n, DrawContext& ctx);
  // Whether a screen pixel shows through layer `index` and all layers it lies in; `local` is the
  // pixel in that layer's space.
  bool layer_shows(int index, Vec2 screen, Vec2& local) const;
  void handle_pointer(const input::Pointer& ptr);
  // Runs `paint` with `p` recording, as one entry of the frame's list (its pixels kept in the
  // layer's space too, so that the painting pass can skip what lies outside its region).
  void describe(const void* id, render::Painter& p, const std::function<void()>& paint);
  // The screen regions that differ between the last frame's list and this one's.
  std::vector<render::RectI> changed_regions(bool everything) const;

  Engine& engine_;
  input::Input& input_;
  int width_, height_;
  render::Image frame_;
  Services* services_;
  std::vector<Hit> hits_;
  std::vector<Layer> layers_;
  std::vector<std::unique_ptr<render::Image>> layer_images_;  // one per depth of nesting, kept
  int current_layer_ = -1, layer_depth_ = 0;
  const Node* drawing_ = nullptr;     // the canvas being drawn
  const Node* layer_node_ = nullptr;  // the rotated node whose layer is being drawn
  std::map<int, PointerState> pointers_;
  Weak<Component> focus_;
  int frames_ = 0;
  bool describing_ = false;  // the pass that describes the frame rather than painting it
  bool repaint_all_ = true;
  Color painted_clear_color_;
  std::vector<Drawn> drawn_, previous_drawn_;
  std::unordered_map<const void*, render::RectI> local_bounds_;  // in the pixels of its layer
  std::vector<render::RectI> repainted_;
  Screen* previous_ = nullptr;
  base::ListenerId before_update_ = 0, render_ = 0;
};

// The first component implementing `T` on `from` or its ancestors (active and enabled).
template <class T>
T* find_handler(Node* from, Component** owner = nullptr);

}  // namespace engine::ui

#include "engine/ui/screen.inl"
