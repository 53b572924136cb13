/*
 * Owns the root nodes of one scene, and through them the trees that lookups and counts walk. Nodes
 * can be created before the scene is live; set_live() then has the roots refresh their activity.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() { roots_.clear(); }

Node& Scene::create_node(std::string name) {
  auto node = std::unique_ptr<Node>(new Node(*this, std::move(name)));
  Node& ref = *node;
  roots_.push_back(std::move(node));
  // Comes after the push_back, so that the scene already owns the node when its activity is worked
  // out.
  ref.refresh_activity();
  return ref;
}

std::vector<Node*> Scene::roots() const {
  std::vector<Node*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

Node* Scene::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  // "A/B/C" splits into root "A" and rest "B/C". Roots may share a name, so a failed search in one
  // goes on to the next.
  const std::string_view root_name = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& r : roots_)
    if (r->name() == root_name)
      if (Node* hit = r->find(rest)) return hit;
  return nullptr;
}

namespace {
std::size_t count_nodes(const Node& node) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < node.child_count(); ++i) n += count_nodes(node.child(i));
  return n;
}
}  // namespace

std::size_t Scene::node_count() const {
  std::size_t n = 0;
  for (const auto& r : roots_) n += count_nodes(*r);
  return n;
}

void Scene::set_live(bool live) {
  if (live_ == live) return;
  live_ = live;
  // Over the roots as they were: one kept across loads from its awake moves to another scene,
  // and the roots after it must not be skipped.
  std::vector<Weak<Node>> roots;
  roots.reserve(roots_.size());
  for (const auto& r : roots_) roots.emplace_back(r.get());
  for (const Weak<Node>& root : roots)
    if (Node* r = root.get(); r && &r->scene() == this && !r->parent()) r->refresh_activity();
}

}  // namespace engine
