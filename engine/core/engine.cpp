/*
 * Runs the frame loop and the lifecycle of components. Each step advances time, then runs starts,
 * updates, routines, tweens, late updates and rendering, and carries out queued destroys near the
 * end. The update lists hold raw pointers, and each component remembers its own slot in them, so
 * the lists and slots must change together. Component callbacks run inside a guard that logs
 * exceptions and lets the frame go on.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/tween.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineOptions options)
    : options_(options),
      frame_clock_(options.frame_clock ? options.frame_clock : &steady_clock()),
      wall_clock_(options.wall_clock ? options.wall_clock : &system_clock()),
      routines_(std::make_unique<Routines>()),
      tweens_(std::make_unique<Tweens>()),
      scenes_(std::make_unique<SceneManager>(*this)) {
  // Taken here so that the first step measures from construction, not from the clock's epoch.
  last_clock_ = frame_clock_->now();
  previous_current_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  shutting_down_ = true;
  // Every node goes through on_disable/on_destroy, as when a game quits; the scene notices
  // stay quiet, as their listeners may already be gone.
  scenes_->scene_loaded.clear();
  scenes_->scene_unloaded.clear();
  scenes_->active_scene_changed.clear();
  scenes_->unload_everything();
  // Must come before the routines are torn down, since destroying a component stops its routines.
  run_destroys();
  tweens_->kill_all();
  routines_->stop_all();
  if (g_current == this) g_current = previous_current_;
}

Engine* Engine::current() { return g_current; }

void Engine::at_end_of_frame(std::function<void()> callback) { end_of_frame_.push_back(std::move(callback)); }

template <class F>
void Engine::guarded(Component& c, const char* callback, F&& f) {
  try {
    f();
  } catch (...) {
    // The label is built only after a throw, so ordinary calls don't pay for the strings.
    Log::exception(std::current_exception(), c.type_name() + "." + callback + " on " + c.node().path());
  }
}

// --- lifecycle ---------------------------------------------------------------------------

void Engine::activate_component(Component& c) {
  if (c.destroyed_) return;
  if (!c.awoken_) {
    // Set before the call, so an activation triggered from inside awake() can't run it twice.
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
  }
  // Checked after awake(), which may itself have disabled the component or deactivated its node.
  if (c.enabled_ && !c.running_ && c.node_->active_in_hierarchy_ && !c.destroyed_) enable_component(c);
}

void Engine::deactivate_component(Component& c, bool node_deactivated) {
  if (c.running_) disable_component(c);
  if (node_deactivated) routines_->stop_owner(&c);
}

void Engine::enable_component(Component& c) {
  if (c.running_) return;
  // The flag and slots are set before the callback, so an on_enable() that disables the component
  // again finds everything it has to undo.
  c.running_ = true;
  if (!c.default_update_) {
    c.update_slot_ = static_cast<int>(updating_.size());
    updating_.push_back(&c);
  }
  if (!c.default_late_update_) {
    c.late_update_slot_ = static_cast<int>(late_updating_.size());
    late_updating_.push_back(&c);
  }
  if (!c.started_) queue_start(c);
  guarded(c, "on_enable", [&] { c.on_enable(); });
}

void Engine::disable_component(Component& c) {
  if (!c.running_) return;
  c.running_ = false;
  if (c.update_slot_ >= 0) {
    // Nulled rather than erased: run_updates may be walking this list, and erasing would shift the
    // slots of all later components.
    updating_[c.update_slot_] = nullptr;
    c.update_slot_ = -1;
    update_holes_ = true;
  }
  if (c.late_update_slot_ >= 0) {
    late_updating_[c.late_update_slot_] = nullptr;
    c.late_update_slot_ = -1;
    update_holes_ = true;
  }
  guarded(c, "on_disable", [&] { c.on_disable(); });
}

void Engine::queue_start(Component& c) {
  if (c.start_queued_) return;
  c.start_queued_ = true;
  starting_.push_back(&c);
}

void Engine::run_starts() {
  // Starts may enable further components; those start in this same pass.
  for (std::size_t i = 0; i < starting_.size(); ++i) {
    // Read by index because start() may queue more components, and growing the vector would
    // invalidate iterators.
    Component* c = starting_[i];
    if (!c) continue;
    c->start_queued_ = false;
    // A component disabled before its turn is dropped with started_ still false, so enabling it
    // later queues it again.
    if (c->started_ || !c->running_ || c->destroy_pending_) continue;
    c->started_ = true;
    guarded(*c, "start", [&] { c->start(); });
  }
  starting_.clear();
}

void Engine::run_updates(bool late) {
  auto& list = late ? late_updating_ : updating_;
  const std::size_t n = list.size();  // components enabled meanwhile wait for their start
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->started_ || c->destroy_pending_) continue;
    if (late) {
      guarded(*c, "late_update", [&] { c->late_update(); });
      if (c->default_late_update_ && c->late_update_slot_ >= 0 && list[i] == c) {
        list[i] = nullptr;  // not overridden: never call it again
        c->late_update_slot_ = -1;
        update_holes_ = true;
      }
    } else {
      guarded(*c, "update", [&] { c->update(); });
      // The slot and entry are checked again because update() may have disabled the component,
      // which empties this entry, or also re-enabled it, which gives it a new slot at the end.
      if (c->default_update_ && c->update_slot_ >= 0 && list[i] == c) {
        list[i] = nullptr;
        c->update_slot_ = -1;
        update_holes_ = true;
      }
    }
  }
  if (!update_holes_) return;
  update_holes_ = false;
  // Closes the holes in place, keeping the order and rewriting the slots: [A, null, B] becomes [A,
  // B], and B's slot goes from 2 to 1. This has to wait until the walk is over, as entries move.
  const auto compact = [](std::vector<Component*>& v, bool is_late) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i]) continue;
      (is_late ? v[i]->late_update_slot_ : v[i]->update_slot_) = static_cast<int>(out);
      v[out++] = v[i];
    }
    v.resize(out);
  };
  compact(updating_, false);
  compact(late_updating_, true);
}

// --- destruction -------------------------------------------------------------------------

void Engine::schedule_destroy(Node& node) {
  // Marks the whole subtree at once, so its components get no further start or update this frame
  // although their memory lives on until run_destroys.
  const auto mark = [](auto& self, Node& n) -> void {
    n.destroy_pending_ = true;
    for (auto& c : n.components_) c->destroy_pending_ = true;
    for (auto& child : n.children_) self(self, *child);
  };
  mark(mark, node);
  doomed_nodes_.emplace_back(&node);
}

void Engine::schedule_destroy(Component& c) {
  c.destroy_pending_ = true;
  doomed_components_.emplace_back(&c);
}

void Engine::destroy_node_now(Node& node) {
  // on_disable over the whole tree, then on_destroy, then the memory.
  node.held_ = true;
  node.refresh_activity();
  const auto finish = [this](auto& self, Node& n) -> void {
    n.destroy_pending_ = true;
    // Indexed loops, since on_destroy() may add components or children while they run.
    for (std::size_t i = 0; i < n.components_.size(); ++i) {
      Component& c = *n.components_[i];
      c.destroy_pending_ = true;
      routines_->stop_owner(&c);
      if (c.awoken_ && !c.destroyed_) {
        c.destroyed_ = true;
        guarded(c, "on_destroy", [&] { c.on_destroy(); });
      }
      // Also marks components that never awoke, so activate_component can't wake them any more.
      c.destroyed_ = true;
    }
    for (std::size_t i = 0; i < n.children_.size(); ++i) self(self, *n.children_[i]);
  };
  finish(finish, node);
  // Blanks the raw pointers left in the start queue, which would dangle once the tree is freed
  // below; run_starts skips nulls.
  const auto unqueue = [this](auto& self, Node& n) -> void {
    for (auto& c : n.components_)
      if (c->start_queued_) std::replace(starting_.begin(), starting_.end(), c.get(), static_cast<Component*>(nullptr));
    for (auto& child : n.children_) self(self, *child);
  };
  unqueue(unqueue, node);
  std::unique_ptr<Node> owned = node.detach_from_parent();
  owned.reset();
}

void Engine::destroy_component_now(Component& c) {
  if (c.destroyed_) return;
  c.destroy_pending_ = true;
  if (c.running_) disable_component(c);
  routines_->stop_owner(&c);
  if (c.awoken_) {
    c.destroyed_ = true;
    guarded(c, "on_destroy", [&] { c.on_destroy(); });
  }
  c.destroyed_ = true;
  if (c.start_queued_) std::replace(starting_.begin(), starting_.end(), &c, static_cast<Component*>(nullptr));
  auto& list = c.node_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  // Erasing gives up the node's ownership, so c must not be used after this.
  if (it != list.end()) list.erase(it);
}

void Engine::run_destroys() {
  // Callbacks may destroy more; keep going until nothing is left.
  while (!doomed_nodes_.empty() || !doomed_components_.empty()) {
    // The batch is moved out first because callbacks may append to the member list. Each entry is
    // resolved just before use and skipped if it yields null.
    auto components = std::move(doomed_components_);
    doomed_components_.clear();
    for (auto& weak : components)
      if (Component* c = weak.get()) destroy_component_now(*c);
    auto nodes = std::move(doomed_nodes_);
    doomed_nodes_.clear();
    for (auto& weak : nodes)
      if (Node* n = weak.get()) destroy_node_now(*n);
  }
}

// --- the frame ---------------------------------------------------------------------------

void Engine::step() {
  if (in_frame_) {
    Log::error("Engine::step called from inside a frame; the call is ignored");
    return;
  }
  const Microseconds now = frame_clock_->now();
  // A clock that went backwards counts as no time. A positive max_frame_delta caps a long stall,
  // and the excess is dropped, not caught up later.
  Microseconds raw = std::max<Microseconds>(0, now - last_clock_);
  last_clock_ = now;
  if (options_.max_frame_delta > 0) raw = std::min(raw, options_.max_frame_delta);
  // Adding 0.5 rounds to the nearest microsecond: 16667 at half speed is 8333.5, which becomes
  // 8334.
  const auto scaled = static_cast<Microseconds>(static_cast<double>(raw) * time_.time_scale + 0.5);
  time_.frame += 1;
  time_.unscaled_delta_us = raw;
  time_.unscaled_time_us += raw;
  time_.delta_us = scaled;
  time_.time_us += scaled;

  in_frame_ = true;
  routines_->set_time(time_.time_us, time_.unscaled_time_us, time_.frame, false);
  tweens_->begin_frame(time_.frame);

  before_update.emit();
  scenes_->advance_operations();
  // Runs before the updates because run_updates skips components that haven't started; one first
  // enabled during update() waits for the next frame.
  run_starts();
  run_updates(false);
  routines_->run_frame_phase();
  tweens_->update(to_seconds(time_.delta_us), to_seconds(time_.unscaled_delta_us));
  run_updates(true);
  render.emit();

  routines_->set_time(time_.time_us, time_.unscaled_time_us, time_.frame, true);
  routines_->run_end_of_frame_phase();
  // Moved out before the loop, so a callback registered by another callback runs at the end of the
  // next frame.
  auto callbacks = std::move(end_of_frame_);
  end_of_frame_.clear();
  for (auto& callback : callbacks) {
    try {
      callback();
    } catch (...) {
      Log::exception(std::current_exception(), "end-of-frame callback");
    }
  }
  run_destroys();
  in_frame_ = false;
  scenes_->run_deferred_loads();
  // Handles destroys queued during the deferred loads, which would otherwise linger until the next
  // frame's end.
  run_destroys();
  tweens_->end_frame();
  routines_->set_time(time_.time_us, time_.unscaled_time_us, time_.frame, false);
}

}  // namespace engine
