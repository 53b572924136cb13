/*
 * Nodes form a tree in which a parent, or the scene for a root, owns its children, while links
 * upward are plain pointers. World placement is computed on demand by walking up the parents.
 * Activity is cached instead: changes to a node's own flag, hold or parent end in
 * refresh_activity(), which works down the subtree and tells the engine which components to
 * activate or deactivate. Destruction is queued with the engine. Cloning builds a held copy, nodes
 * and components first and field values second, then releases it, so callbacks see a finished
 * tree.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/tween.h"

namespace engine {

// --- Transform ---------------------------------------------------------------------------

Affine2 Transform::world_matrix() const {
  Affine2 m = local_matrix();
  // Each ancestor multiplies from the left, so the node's own matrix is applied to a point first
  // and the root's last.
  for (const Node* p = node_->parent(); p; p = p->parent()) m = p->transform().local_matrix() * m;
  return m;
}

Vec2 Transform::position() const {
  const Node* p = node_->parent();
  return p ? p->transform().world_matrix().apply(position_) : position_;
}

void Transform::set_position(Vec2 world) {
  const Node* p = node_->parent();
  // Under an ancestor with zero scale the inverse is the identity, and the world value is stored
  // unchanged as the local one.
  position_ = p ? p->transform().world_matrix().inverse().apply(world) : world;
}

// The sum is not wrapped: 270 degrees under a parent at 200 gives 470.
float Transform::rotation() const {
  float r = rotation_;
  for (const Node* p = node_->parent(); p; p = p->parent()) r += p->transform().local_rotation();
  return r;
}

void Transform::set_rotation(float world_degrees) {
  const Node* p = node_->parent();
  rotation_ = world_degrees - (p ? p->transform().rotation() : 0.0f);
}

// Multiplies axis by axis and ignores rotation. Under a rotated parent with uneven scale the true
// shape is skewed, which two factors cannot express.
Vec2 Transform::lossy_scale() const {
  Vec2 s = scale_;
  for (const Node* p = node_->parent(); p; p = p->parent()) {
    s.x *= p->transform().local_scale().x;
    s.y *= p->transform().local_scale().y;
  }
  return s;
}

// --- Node --------------------------------------------------------------------------------

Node::Node(Scene& scene, std::string name)
    : name_(std::move(name)), scene_(&scene), engine_(&scene.engine()), transform_(*this) {}

Node::~Node() {
  // Children first, then components; the engine has already run their callbacks.
  children_.clear();
  // Cleared in the body, while the node's other members still exist for the component destructors.
  components_.clear();
}

// A root depends on its scene instead, so nothing becomes active in a scene that is not live.
bool Node::parent_live() const { return parent_ ? parent_->active_in_hierarchy_ : scene_->live_; }

void Node::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_activity();
}

void Node::refresh_activity() {
  const bool now = active_self_ && !held_ && parent_live();
  // Stopping here is enough for the whole subtree: the children depend on this node's state, which
  // has not changed.
  if (now == active_in_hierarchy_) return;
  // Set before the callbacks run, so they read the new state and a nested set_active() compares
  // against it.
  active_in_hierarchy_ = now;
  // Components first, then children, each in order; callbacks may change the lists.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // The nested call has already taken the components and children to the newer state, so
    // carrying on would undo its work.
    if (active_in_hierarchy_ != now) return;  // a callback flipped us back
    Component& c = *components_[i];
    if (now)
      engine_->activate_component(c);
    else
      engine_->deactivate_component(c, true);
  }
  // Over the children as they were: one kept across loads from its awake leaves the list, and
  // the siblings after it must not be skipped.
  if (children_.empty()) return;
  std::vector<Weak<Node>> children;
  children.reserve(children_.size());
  for (const auto& c : children_) children.emplace_back(c.get());
  for (const Weak<Node>& child : children) {
    if (active_in_hierarchy_ != now) return;
    // A child destroyed by a callback yields null here. One moved elsewhere is skipped, because
    // its activity now follows its new parent.
    if (Node* c = child.get(); c && c->parent_ == this) c->refresh_activity();
  }
}

std::vector<std::unique_ptr<Node>>& Node::siblings() { return parent_ ? parent_->children_ : scene_->roots_; }

// Finds the node through parent_ and scene_, so both must still describe the old place. It leaves
// parent_ as it was, and dropping the returned pointer deletes the node.
std::unique_ptr<Node> Node::detach_from_parent() {
  auto& list = siblings();
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  std::unique_ptr<Node> self = std::move(*it);
  list.erase(it);
  return self;
}

void Node::set_scene_recursive(Scene& scene) {
  scene_ = &scene;
  for (auto& child : children_) child->set_scene_recursive(scene);
}

void Node::set_parent(Node* parent, bool keep_world_position) {
  if (parent == parent_) return;
  // Such a move would make a cycle: the subtree would own itself and be unreachable from any root.
  if (parent && (parent == this || parent->is_child_of(*this)))
    throw std::invalid_argument("set_parent: '" + name_ + "' cannot go under itself or its own descendant");
  // The world values depend on the old parent, so they are read before the node is detached.
  const Vec2 world_position = transform_.position();
  const float world_rotation = transform_.rotation();
  const Vec2 world_scale = transform_.lossy_scale();

  std::unique_ptr<Node> self = detach_from_parent();
  // siblings() follows parent_, so this assignment must fall between taking the node from the old
  // list and adding it to the new one. A null parent puts the node among the roots of its current
  // scene.
  parent_ = parent;
  if (parent && parent->scene_ != scene_) set_scene_recursive(*parent->scene_);
  siblings().push_back(std::move(self));

  if (keep_world_position) {
    transform_.set_position(world_position);
    transform_.set_rotation(world_rotation);
    // A world scale of 6 under a parent scale of 2 needs a local scale of 3. An axis where the
    // parent's scale is zero keeps the world value, avoiding a division by zero.
    const Vec2 parent_scale = parent ? parent->transform_.lossy_scale() : Vec2{1, 1};
    transform_.set_local_scale({parent_scale.x != 0 ? world_scale.x / parent_scale.x : world_scale.x,
                                parent_scale.y != 0 ? world_scale.y / parent_scale.y : world_scale.y});
  }
  // Runs last, so callbacks find the node in its new place with its final transform.
  refresh_activity();
}

std::vector<Node*> Node::children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

int Node::sibling_index() const {
  const auto& list = const_cast<Node*>(this)->siblings();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

// The index is the position after the move. In A, B, C, D, moving A to 2 first leaves B, C, D and
// then gives B, C, A, D. Values out of range go to the nearest end.
void Node::set_sibling_index(int index) {
  auto& list = siblings();
  const int from = sibling_index();
  const int last = static_cast<int>(list.size()) - 1;
  const int to = std::clamp(index, 0, last);
  if (from == to || from < 0) return;
  std::unique_ptr<Node> self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
}

void Node::set_as_last_sibling() { set_sibling_index(static_cast<int>(siblings().size()) - 1); }

// Looks at ancestors of any depth; a node does not count as its own child.
bool Node::is_child_of(const Node& ancestor) const {
  for (const Node* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Node& Node::create_child(std::string name) {
  auto node = std::unique_ptr<Node>(new Node(*scene_, std::move(name)));
  Node& ref = *node;
  ref.parent_ = this;
  children_.push_back(std::move(node));
  // The new node has no components yet, so this just settles its active flag, which attach() reads
  // later.
  ref.refresh_activity();
  return ref;
}

// "../Arm//Hand" goes up one node, then to child Arm, then to its child Hand. Empty parts are
// skipped, so a leading slash does not mean the root, and an empty path returns this node. Among
// children of the same name the first is taken, with no return to try the others.
Node* Node::find(std::string_view path) const {
  const Node* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at->parent_;
      if (!at) return nullptr;
      continue;
    }
    const Node* next = nullptr;
    for (const auto& c : at->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Node*>(at);
}

// Searches depth first: if the children are A and X, and A also has a child X, the one under A is
// returned.
Node* Node::find_descendant(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* hit = c->find_descendant(name)) return hit;
  }
  return nullptr;
}

std::string Node::path() const {
  std::string out = name_;
  for (const Node* p = parent_; p; p = p->parent_) out = p->name_ + "/" + out;
  return out;
}

void Node::attach(std::unique_ptr<Component> component, const ComponentType& type) {
  Component& c = *component;
  // Both links are set before activation, because the component reaches its node, engine and type
  // name through them.
  c.node_ = this;
  c.type_ = &type;
  components_.push_back(std::move(component));
  // On an inactive node the component waits until refresh_activity() finds the node active.
  if (active_in_hierarchy_) engine_->activate_component(c);
}

Component& Node::add_component(std::unique_ptr<Component> component, const ComponentType& type) {
  if (!component) throw std::invalid_argument("add_component: no component given");
  Component& c = *component;
  attach(std::move(component), type);
  return c;
}

void Node::destroy() {
  // Keeps a node from being queued twice.
  if (destroy_pending_) return;
  engine_->schedule_destroy(*this);
}

// --- instantiate -------------------------------------------------------------------------

namespace {
struct ClonePair {
  const Component* original;
  Component* copy;
};
}  // namespace

Node& instantiate(const Node& original, Node* parent) {
  // Without a parent the copy goes to the active scene, which need not be the original's scene.
  Scene* scene = parent ? &parent->scene() : original.engine().scene_manager().active_scene();
  if (!scene) throw std::runtime_error("instantiate: no active scene to put '" + original.name() + "' in");
  // Complete before the first field is copied, so a reference to a node or component further on in
  // the tree can be looked up too.
  CloneMap map;
  std::vector<ClonePair> components;

  // Copies the tree without running anything: the copy's root is held until the end.
  const auto copy_tree = [&](auto& self, const Node& from, Node& to) -> void {
    to.tag_ = from.tag_;
    to.layer_ = from.layer_;
    // Written directly, without set_active(): the held root keeps the whole copy inactive,
    // whatever this flag says.
    to.active_self_ = from.active_self_;
    to.transform_.set_local_position(from.transform_.local_position());
    to.transform_.set_local_rotation(from.transform_.local_rotation());
    to.transform_.set_local_scale(from.transform_.local_scale());
    map.add(&from, &to);
    for (const auto& c : from.components_) {
      if (c->destroyed_) continue;
      const ComponentType& type = c->type();
      auto made = type.create();
      if (!made)
        throw std::runtime_error("instantiate: component " + type.name() + " on '" + from.path() +
                                 "' has no default constructor to copy it with");
      Component& copy = *made;
      copy.enabled_ = c->enabled_;
      to.attach(std::move(made), type);  // held: nothing runs yet
      map.add(c.get(), &copy);
      components.push_back({c.get(), &copy});
    }
    for (const auto& child : from.children_) {
      // Children already due for destruction are not copied.
      if (child->destroy_pending_) continue;
      Node& child_copy = to.create_child(child->name_);
      self(self, *child, child_copy);
    }
  };

  auto owned = std::unique_ptr<Node>(new Node(*scene, original.name_));
  Node& root = *owned;
  // Must be set before anything is attached, or components would be activated before their fields
  // are filled in.
  root.held_ = true;
  root.parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(owned));
  else
    scene->roots_.push_back(std::move(owned));
  try {
    copy_tree(copy_tree, original, root);
    for (const auto& pair : components)
      for (const auto& field : pair.original->type().fields()) field->copy(*pair.original, *pair.copy, map);
  } catch (...) {
    // Unlinks and deletes the partial copy. None of its components was activated, so there are no
    // callbacks to balance.
    root.detach_from_parent().reset();
    throw;
  }
  if (!parent) {
    // A copy at the root keeps the original's world placement.
    root.transform_.set_position(original.transform_.position());
    root.transform_.set_rotation(original.transform_.rotation());
  }
  root.held_ = false;
  // Activation runs here, parents before children. Under an inactive parent nothing runs until
  // that parent becomes active.
  root.refresh_activity();
  return root;
}

// --- Component ---------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const { return node_->transform(); }
Engine& Component::engine() const { return *node_->engine_; }
const std::string& Component::type_name() const { return type_->name(); }
float Component::delta_time() const { return node_->engine_->delta_time(); }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // In these states only the flag is recorded and the engine is not told.
  if (!node_ || !node_->active_in_hierarchy_ || !awoken_ || destroy_pending_) return;
  if (enabled)
    node_->engine_->enable_component(*this);
  else
    node_->engine_->disable_component(*this);
}

// Reached when a class does not override update(), or when its override calls this version; the
// flag records that.
void Component::update() { default_update_ = true; }
void Component::late_update() { default_late_update_ = true; }

void Component::destroy() {
  if (destroy_pending_) return;
  node_->engine_->schedule_destroy(*this);
}

// On an inactive node this logs an error and returns an empty handle instead of throwing.
RoutineHandle Component::start_routine(Routine routine) {
  if (!node_->active_in_hierarchy_) {
    Log::error("start_routine: " + type_name() + " on inactive node '" + node_->path() + "' cannot run routines");
    return {};
  }
  // The component is passed as owner, which is what stop_all_routines() stops by.
  return node_->engine_->routines().start(std::move(routine), this);
}

void Component::invoke(float seconds, std::function<void()> action) {
  node_->engine_->tweens().delayed_call(seconds, std::move(action), this);
}

// The cast gives the address of the complete object, which can differ from `this` when a class has
// several bases.
void Component::cancel_invokes() { node_->engine_->tweens().cancel_delayed_calls(dynamic_cast<const void*>(this)); }

void Component::stop_routine(const RoutineHandle& routine) { node_->engine_->routines().stop(routine); }
void Component::stop_all_routines() { node_->engine_->routines().stop_owner(this); }

}  // namespace engine
