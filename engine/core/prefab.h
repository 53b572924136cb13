#pragma once
// Prefabs: node trees stored as JSON resources ("Common/Tooltip" is
// resources/Common/Tooltip.prefab.json). One node:
//
//   { "name": "Tooltip", "active": true, "tag": "Untagged", "layer": 0,
//     "position": [0, 0], "rotation": 0, "scale": [1, 1],
//     "components": [ { "type": "Spinner", "enabled": true,
//                       "fields": { "speed": 90, "pointer": "Arrow", "icon": "Arrow/Icon" } } ],
//     "children": [ { "name": "Arrow" } ] }
//
// Field names and value shapes come from each component class's reflection table; node and
// component references are paths relative to the prefab's root node ("" is the root), and
// resource fields take resource paths. A scene prefab holds several roots:
// { "nodes": [ ... ] }, and its references begin with a root's name.
// A malformed prefab raises PrefabError naming the prefab and the node.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflection.h"

namespace engine {

class Node;
class Scene;

class Prefab {
 public:
  // Parses a prefab document; `name` names it in error messages.
  static std::shared_ptr<const Prefab> parse(std::string_view json_text, std::string name);

  static std::vector<std::string> resource_extensions() { return {".prefab.json"}; }
  static std::shared_ptr<const Prefab> load_resource(const std::filesystem::path& file, std::string_view path);

  const std::string& name() const { return name_; }
  bool is_scene() const;
  // Every text value in the document, keys aside (names, texts, references and resource paths
  // alike), so a loader can read the resources a screen names before it is built.
  std::vector<std::string> text_values() const;

  // A new copy of the tree under `parent`, or as a root of the active scene when `parent`
  // is null. Its components wake as it is activated, after every field and reference is set.
  Node& instantiate(Node* parent = nullptr) const;
  Node& instantiate_in(Scene& scene) const;
  // Fills a scene (being loaded) with this prefab's roots.
  void instantiate_roots(Scene& scene) const;

  // Extra per-node keys another layer understands ("rect" for rect transforms).
  using NodeKeyHandler = std::function<void(Node& node, const PrefabValue& value, PrefabReader& reader)>;
  static void register_node_key(std::string key, NodeKeyHandler handler);

  struct Document;

 private:
  Prefab() = default;
  std::string name_;
  std::shared_ptr<const Document> document_;
};

// A new copy of the template at `resource_path` ("Common/Tooltip" is
// resources/Common/Tooltip.prefab.json) under `parent`, or as a root of the active scene when
// `parent` is null. Throws ResourceError when no such template exists, PrefabError when it is
// malformed.
Node& instantiate_prefab(std::string_view resource_path, Node* parent = nullptr);

// A scene builder that fills the scene from the prefab resource at `resource_path`.
std::function<void(Scene&)> prefab_scene(std::string resource_path);

}  // namespace engine
