#pragma once
// Components: the behaviour attached to nodes. The engine calls, in this order:
//   awake()        once, when the component exists on a node that is active in the hierarchy
//                  (at once when added to an active node, else when the node first activates);
//   on_enable()    whenever it becomes enabled on an active node (after awake);
//   start()        once, before its first update, if it is enabled and active then;
//   update()       every frame while enabled and active; late_update() after all updates;
//   on_disable()   when it is disabled, its node deactivates, or before it is destroyed;
//   on_destroy()   once, when it is destroyed, if awake() ran.
// Nothing is called on components of inactive nodes. An exception escaping a callback is
// logged with the component and node, and the frame goes on.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {

class Engine;
class Node;
class Transform;
class ComponentType;
class Routine;
class RoutineHandle;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Node& node() const { return *node_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, on a node active in the hierarchy, and not being destroyed.
  bool is_active_and_enabled() const { return running_; }

  const ComponentType& type() const { return *type_; }
  const std::string& type_name() const;

  template <class T>
  T* get_component() const;

  // Destroys this component at the end of the frame.
  void destroy();
  bool is_destroying() const { return destroy_pending_; }

  // Routines owned by this component. They stop when it is destroyed or its node deactivates
  // (not when only the component is disabled).
  RoutineHandle start_routine(Routine routine);
  void stop_routine(const RoutineHandle& routine);
  void stop_all_routines();

  // Calls `action` after `seconds` of frame time unless cancelled or this component is gone.
  void invoke(float seconds, std::function<void()> action);
  void cancel_invokes();

  // Frame delta time in seconds (scaled).
  float delta_time() const;

  // Lifecycle callbacks (see the top of this file). Public so that subclasses may declare
  // them where they like; only the engine calls them.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update();
  virtual void late_update();
  virtual void on_disable() {}
  virtual void on_destroy() {}

 private:
  friend class Node;
  friend class Engine;
  friend class Routines;
  friend Node& instantiate(const Node&, Node*);

  Node* node_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool running_ = false;  // on_enable called without a matching on_disable
  bool destroy_pending_ = false;
  bool destroyed_ = false;  // on_destroy has run
  bool start_queued_ = false;
  bool default_update_ = false;  // update() is not overridden
  bool default_late_update_ = false;
  int update_slot_ = -1;
  int late_update_slot_ = -1;
  int routine_count_ = 0;
};

}  // namespace engine
