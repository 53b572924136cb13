#pragma once
// The engine: the frame loop and the services every component reaches through it.
//
// One frame (step()):
//   1. the frame clock is read: delta time, scaled time;
//   2. before_update listeners (input polling);
//   3. asynchronous scene operations advance;
//   4. start() for components enabled since the last frame;
//   5. update() of every running component;
//   6. routines whose wait is over resume; tweens and delayed calls advance;
//   7. late_update() of every running component;
//   8. render listeners;
//   9. routines waiting for the end of the frame, then end-of-frame callbacks;
//  10. nodes and components destroyed during the frame go, then loads asked for during it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/signal.h"
#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"

namespace engine {

class Tweens;

struct EngineOptions {
  Clock* frame_clock = nullptr;  // default: the process's steady clock
  Clock* wall_clock = nullptr;   // default: the system clock (UTC)
  // Longest delta one frame may see (0: no limit). A game sets about 1/3 s so that a stall
  // does not fling everything forward.
  Microseconds max_frame_delta = 0;
};

struct FrameTime {
  std::uint64_t frame = 0;    // frames run so far (the current one while in a frame)
  Microseconds time_us = 0;   // scaled time since the engine started
  Microseconds delta_us = 0;  // scaled delta of the current frame
  Microseconds unscaled_time_us = 0;
  Microseconds unscaled_delta_us = 0;
  float time_scale = 1.0f;

  double time() const { return to_seconds(time_us); }
  float delta() const { return static_cast<float>(to_seconds(delta_us)); }
  double unscaled_time() const { return to_seconds(unscaled_time_us); }
  float unscaled_delta() const { return static_cast<float>(to_seconds(unscaled_delta_us)); }
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine made most recently that is still alive (there is normally one).
  static Engine* current();

  // Runs one frame. Called from inside a frame it logs an error and does nothing.
  void step();
  bool in_frame() const { return in_frame_; }

  const FrameTime& time() const { return time_; }
  float delta_time() const { return time_.delta(); }
  std::uint64_t frame_count() const { return time_.frame; }
  void set_time_scale(float scale) { time_.time_scale = scale < 0 ? 0 : scale; }

  Clock& frame_clock() const { return *frame_clock_; }
  Clock& wall_clock() const { return *wall_clock_; }
  // Microseconds since the Unix epoch, UTC, from the wall clock.
  Microseconds utc_now() const { return wall_clock_->now(); }

  SceneManager& scene_manager() { return *scenes_; }
  Routines& routines() { return *routines_; }
  Tweens& tweens() { return *tweens_; }

  // Runs `callback` once at the end of the current frame (of the next one outside a frame).
  void at_end_of_frame(std::function<void()> callback);

  base::Signal<> before_update;
  base::Signal<> render;
  // The app went to the background (true) or came back (false).
  base::Signal<bool> application_paused;

  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

 private:
  friend class Node;
  friend class Component;
  friend class Scene;
  friend class SceneManager;

  // Lifecycle plumbing used by nodes and components.
  void activate_component(Component& c);  // node became active (or component added to one)
  void deactivate_component(Component& c, bool node_deactivated);
  void enable_component(Component& c);
  void disable_component(Component& c);
  void queue_start(Component& c);
  void schedule_destroy(Node& node);
  void schedule_destroy(Component& c);
  void destroy_node_now(Node& node);
  void destroy_component_now(Component& c);
  void run_destroys();
  template <class F>
  void guarded(Component& c, const char* callback, F&& f);

  void run_starts();
  void run_updates(bool late);

  EngineOptions options_;
  Clock* frame_clock_;
  Clock* wall_clock_;
  Microseconds last_clock_ = 0;
  FrameTime time_;
  bool in_frame_ = false;
  bool quit_requested_ = false;
  bool shutting_down_ = false;

  std::vector<Component*> starting_;
  std::vector<Component*> updating_;
  std::vector<Component*> late_updating_;
  bool update_holes_ = false;
  std::vector<Weak<Node>> doomed_nodes_;
  std::vector<Weak<Component>> doomed_components_;
  std::vector<std::function<void()>> end_of_frame_;

  std::unique_ptr<Routines> routines_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<SceneManager> scenes_;
  Engine* previous_current_ = nullptr;
};

}  // namespace engine
