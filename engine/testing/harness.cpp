/*
 * Drives an engine frame by frame on fake clocks, so that time moves only when a test steps it.
 * The gesture and keyboard methods feed an event to Input and then run a frame through
 * step_frames(), where clock, engine, audio and input advance in a fixed order. Methods that take
 * a path resolve it through node(), and centre() turns it into a point the screen can be touched
 * at. Whatever can't be done throws a HarnessError that says why.
 */
#include "engine/testing/harness.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::testing {
namespace {

// The engine is given the clocks' addresses, so both must outlive it. In Harness they are declared
// before engine_, which makes them constructed earlier and destroyed later; keep that order.
EngineOptions engine_options(FakeClock& frame, FakeClock& wall) {
  EngineOptions options;
  options.frame_clock = &frame;
  options.wall_clock = &wall;
  options.max_frame_delta = Harness::kLongestFrame;
  return options;
}

constexpr const char* kTestScene = "test";

std::string in_quotes(std::string_view s) {
  std::string out(1, '\'');
  out.append(s).push_back('\'');
  return out;
}

// Lists names for error messages: 'Yes', 'No' for two nodes, or none for an empty list.
std::string names_of(const std::vector<Node*>& nodes) {
  std::string out;
  for (const Node* n : nodes) out += (out.empty() ? std::string() : std::string(", ")) + in_quotes(n->name());
  return out.empty() ? "none" : out;
}

std::vector<Node*> roots_of(SceneManager& scenes) {
  std::vector<Node*> roots;
  std::vector<Scene*> all = scenes.loaded_scenes();
  // The persistent scene is added by hand after the loaded ones, so that its roots are named too.
  all.push_back(&scenes.persistent_scene());
  for (Scene* s : all)
    for (std::size_t i = 0; i < s->root_count(); ++i) roots.push_back(&s->root(i));
  return roots;
}

}  // namespace

Harness::Harness(HarnessOptions options)
    : engine_(engine_options(frame_clock_, wall_clock_)), screen_(engine_, input_, options.width, options.height) {}

Scene& Harness::load_scene(std::string_view name) {
  if (!scenes().has_scene(name)) throw HarnessError("no scene named " + in_quotes(name));
  scenes().load(name);
  Scene* loaded = scenes().active_scene();
  // Loading reports failure only through its outcome, so the active scene is checked by name
  // before its first frame runs.
  if (!loaded || loaded->name() != name) throw HarnessError("scene " + in_quotes(name) + " failed to load");
  step_frames(1);
  return *loaded;
}

Scene& Harness::scene() {
  // Looked up each time: a single load since the last call may have unloaded it.
  if (Scene* built = scenes().find_scene(kTestScene)) return *built;
  return scenes().create_scene(kTestScene);
}

void Harness::step_frames(int count, Microseconds frame) {
  for (int i = 0; i < count; ++i) {
    // The clock moves before the step, so the engine sees the frame's length as time passed. Audio
    // then follows the engine's own delta rather than `frame`.
    frame_clock_.advance(frame);
    engine_.step();
    audio_.advance(engine_.delta_time());
    // The frame has seen its events; the next one starts clean.
    input_.begin_frame();
  }
}

void Harness::step_seconds(double seconds) {
  // Half-open arithmetic on whole microseconds: 0.05 s is 50'000, run as 16'667, 16'667 and
  // 16'666. Zero or negative time runs no frame.
  for (Microseconds left = from_seconds(seconds); left > 0; left -= kFrame) step_frames(1, std::min(left, kFrame));
}

Node& Harness::node(std::string_view path) {
  if (Node* found = scenes().find_node(path)) return *found;
  // Say how far the path does lead, and what is there instead.
  std::string_view known = path;
  // Cuts one name off the end at a time: for "Canvas/Dialog/Yes" it tries "Canvas/Dialog", then
  // "Canvas". A path with no slash left drops out to the list of roots.
  while (!known.empty()) {
    const auto slash = known.rfind('/');
    known = slash == std::string_view::npos ? std::string_view() : known.substr(0, slash);
    if (known.empty()) break;
    if (Node* partial = scenes().find_node(known))
      throw HarnessError("no node at " + in_quotes(path) + ": " + in_quotes(known) + " has the children " +
                         names_of(partial->children()));
  }
  throw HarnessError("no node at " + in_quotes(path) + ": the roots are " + names_of(roots_of(scenes())));
}

const std::string& Harness::text(std::string_view path) {
  Node& n = node(path);
  auto* t = n.get_component<ui::Text>();
  if (!t) throw HarnessError("node " + in_quotes(path) + " has no Text");
  return t->text();
}

// The checks run from the node to its place on the screen, so the message gives the first thing
// that stands in the way. A rectangle at (100, 200) of 300 × 80 yields (250, 240).
Vec2 Harness::centre(std::string_view path) {
  Node& n = node(path);
  const std::string where = "node " + in_quotes(path);
  if (!n.active_in_hierarchy()) throw HarnessError(where + " is not active");
  auto* rt = n.get_component<ui::RectTransform>();
  if (!rt) throw HarnessError(where + " has no RectTransform");
  if (!n.get_component_in_parent<ui::Canvas>()) throw HarnessError(where + " is on no canvas");
  // The bounds of a turned rectangle share its centre.
  const render::RectF r = rt->screen_bounds();
  if (!rt->laid_out() || r.empty())
    throw HarnessError(where + " has no area on the screen (no size, or not laid out yet: step a frame)");
  const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
  const render::RectF screen{0, 0, static_cast<float>(screen_.width()), static_cast<float>(screen_.height())};
  if (!screen.contains(c))
    throw HarnessError(where + " is off the screen (centre " + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
  return c;
}

void Harness::press(Vec2 point) {
  input_.mouse_button(true, point);
  step_frames(1);
}

void Harness::move(Vec2 point) {
  input_.mouse_moved(point);
  step_frames(1);
}

void Harness::release(Vec2 point) {
  input_.mouse_button(false, point);
  step_frames(1);
}

void Harness::finger(int id, input::TouchPhase phase, Vec2 point) {
  input_.finger(id, phase, point);
  step_frames(1);
}

// Two frames, so the engine sees the finger down before it sees it lifted.
void Harness::tap(Vec2 point) {
  press(point);
  release(point);
}

void Harness::tap(std::string_view path) { tap(centre(path)); }

void Harness::drag_and_hold(Vec2 from, Vec2 to, int moves) {
  press(from);
  // Step i goes i / moves of the way: from x = 0 to 60 in 6 moves gives 10, 20 and so on up to 60.
  // With 0 moves the loop is skipped, and the finger stays at `from`.
  for (int i = 1; i <= moves; ++i) move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
}

void Harness::drag(Vec2 from, Vec2 to, int moves) {
  drag_and_hold(from, to, moves);
  release(to);
}

// Both centres are found before the press, so the drag doesn't follow a target that moves
// meanwhile.
void Harness::drag(std::string_view from, std::string_view to, int moves) { drag(centre(from), centre(to), moves); }

void Harness::type(std::string_view text) {
  // Checked up front, so that text with nowhere to go fails the test instead of vanishing.
  if (!screen_.focus()) throw HarnessError("nothing has the keyboard focus to type " + in_quotes(text) + " into");
  input_.text_typed(std::string(text));
  step_frames(1);
}

void Harness::key(input::Key key) {
  input_.key(key, true);
  step_frames(1);
  input_.key(key, false);
  step_frames(1);
}

void Harness::shortcut(input::Shortcut command) {
  input_.shortcut(command);
  step_frames(1);
}

void Harness::screenshot(const std::filesystem::path& file) { screen_.frame().save_png(file.string()); }

}  // namespace engine::testing
