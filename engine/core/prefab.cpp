/*
 * Parses prefab JSON once into a shared, constant document and builds node trees from it. Parsing
 * checks the shape of the tree; key names, component types and fields are checked only during
 * building. A builder attaches each root in a held state, fills in its keys, components and
 * children, and queues the node references it meets. Once everything is built the queue is
 * resolved, and only then are the roots released so that callbacks can run. A failure before
 * release removes the built roots.
 */
#include "engine/core/prefab.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"

namespace engine {

using Json = nlohmann::json;

namespace {
const Json& as_json(const void* raw) { return *static_cast<const Json*>(raw); }

std::string shape_of(const Json& j) {
  // Keeps error messages short: a 60-byte dump becomes its first 37 bytes plus "...", 40 in all,
  // while one of exactly 40 stays whole.
  std::string text = j.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

PrefabError shape_error(const char* expected, const Json& got) {
  return PrefabError(std::string("expected ") + expected + ", got " + shape_of(got));
}
}  // namespace

// --- PrefabValue ------------------------------------------------------------------------

bool PrefabValue::is_null() const { return as_json(json_).is_null(); }
bool PrefabValue::is_bool() const { return as_json(json_).is_boolean(); }
bool PrefabValue::is_number() const { return as_json(json_).is_number(); }
// False for 3.0, which parses as a float, although as_integer() accepts it.
bool PrefabValue::is_integer() const { return as_json(json_).is_number_integer(); }
bool PrefabValue::is_string() const { return as_json(json_).is_string(); }
bool PrefabValue::is_array() const { return as_json(json_).is_array(); }
bool PrefabValue::is_object() const { return as_json(json_).is_object(); }

bool PrefabValue::as_bool() const {
  const Json& j = as_json(json_);
  if (!j.is_boolean()) throw shape_error("true or false", j);
  return j.get<bool>();
}

double PrefabValue::as_number() const {
  const Json& j = as_json(json_);
  if (!j.is_number()) throw shape_error("a number", j);
  return j.get<double>();
}

long long PrefabValue::as_integer() const {
  const Json& j = as_json(json_);
  if (j.is_number_integer()) return j.get<long long>();
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // A float passes only if it is whole: 3.0 gives 3, and 2.5 falls through to the error. The
    // bound lies just below 2^53 (about 9.007e15), up to which a double holds every whole number
    // exactly, and it keeps the cast in range.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15) return static_cast<long long>(d);
  }
  throw shape_error("a whole number", j);
}

std::string PrefabValue::as_string() const {
  const Json& j = as_json(json_);
  if (!j.is_string()) throw shape_error("a string", j);
  return j.get<std::string>();
}

std::size_t PrefabValue::size() const {
  const Json& j = as_json(json_);
  if (!j.is_array()) throw shape_error("a list", j);
  return j.size();
}

PrefabValue PrefabValue::at(std::size_t index) const {
  const Json& j = as_json(json_);
  if (!j.is_array()) throw shape_error("a list", j);
  if (index >= j.size()) throw PrefabError("list index " + std::to_string(index) + " out of range");
  // The result points into the same document instead of copying, so it must not outlive that
  // document.
  return PrefabValue(&j[index]);
}

std::optional<PrefabValue> PrefabValue::member(std::string_view key) const {
  const Json& j = as_json(json_);
  if (!j.is_object()) throw shape_error("an object", j);
  auto it = j.find(key);
  // A missing key gives nullopt, but a key whose value is null gives a PrefabValue for which
  // is_null() is true.
  if (it == j.end()) return std::nullopt;
  return PrefabValue(&*it);
}

std::vector<std::string> PrefabValue::keys() const {
  const Json& j = as_json(json_);
  if (!j.is_object()) throw shape_error("an object", j);
  std::vector<std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

std::string PrefabValue::dump() const { return as_json(json_).dump(); }

void FieldValue<Vec2>::read(Vec2& out, const PrefabValue& v, PrefabReader&) {
  if (v.is_array() && v.size() == 2) {
    out = {static_cast<float>(v.at(0).as_number()), static_cast<float>(v.at(1).as_number())};
    return;
  }
  if (v.is_object()) {
    const auto x = v.member("x");
    const auto y = v.member("y");
    if (x && y) {
      out = {static_cast<float>(x->as_number()), static_cast<float>(y->as_number())};
      return;
    }
  }
  throw PrefabError("expected [x, y], got " + v.dump());
}

void FieldValue<Ease>::read(Ease& out, const PrefabValue& v, PrefabReader&) {
  if (v.is_string()) {
    if (!parse_ease(v.as_string(), out)) throw PrefabError("unknown easing \"" + v.as_string() + "\"");
    return;
  }
  // Anything but a text must be a whole number, so 2.0 works like 2. The range is checked before
  // the cast so that no number outside 0 to InOutBounce becomes an Ease.
  const long long number = v.as_integer();
  if (number < 0 || number > static_cast<long long>(Ease::InOutBounce))
    throw PrefabError("easing number out of range: " + v.dump());
  out = static_cast<Ease>(number);
}

void FieldValue<Color>::read(Color& out, const PrefabValue& v, PrefabReader&) {
  // With three numbers alpha is 1, so [1, 0, 0] becomes (1, 0, 0, 1). The numbers are not clamped
  // here.
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    out = {static_cast<float>(v.at(0).as_number()), static_cast<float>(v.at(1).as_number()),
           static_cast<float>(v.at(2).as_number()), v.size() == 4 ? static_cast<float>(v.at(3).as_number()) : 1.0f};
    return;
  }
  if (v.is_string()) {
    if (const auto parsed = Color::parse(v.as_string())) {
      out = *parsed;
      return;
    }
  }
  throw PrefabError("expected [r, g, b, a], \"#RRGGBB\" or a colour name, got " + v.dump());
}

std::string readable_type_name(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// --- Prefab ------------------------------------------------------------------------------

struct Prefab::Document {
  Json json;
};

namespace {
std::map<std::string, Prefab::NodeKeyHandler>& node_key_handlers() {
  // Created on the first call, so a registration from another file's static initialiser finds the
  // map ready.
  static std::map<std::string, Prefab::NodeKeyHandler> handlers;
  return handlers;
}

// Checks the shape of the node tree, so that loading a prefab already reports the gross
// mistakes with the node they are in. `parent` is the parent's path ("" at the top).
void validate_node(const Json& node, const std::string& parent) {
  const std::string at = parent.empty() ? std::string("at the top") : parent;
  if (!node.is_object()) throw PrefabError("node " + at + ": a child node must be an object, got " + shape_of(node));
  const auto name = node.find("name");
  if (name == node.end() || !name->is_string())
    throw PrefabError("node " + at + ": a child node needs a \"name\" text");
  const std::string path = parent.empty() ? name->get<std::string>() : parent + "/" + name->get<std::string>();
  const auto fail = [&](const std::string& text) { throw PrefabError("node " + path + ": " + text); };
  if (auto c = node.find("components"); c != node.end()) {
    if (!c->is_array()) fail("\"components\" must be a list");
    for (const auto& comp : *c) {
      // contains("type") has to come before comp["type"], since operator[] on constant JSON must
      // not be given a missing key. The builder relies on these checks and later reads names and
      // types without repeating them.
      if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string())
        fail("every component needs a \"type\" text");
      if (auto f = comp.find("fields"); f != comp.end() && !f->is_object())
        fail("component " + comp["type"].get<std::string>() + ": \"fields\" must be an object");
    }
  }
  if (auto ch = node.find("children"); ch != node.end()) {
    if (!ch->is_array()) fail("\"children\" must be a list");
    for (const auto& child : *ch) validate_node(child, path);
  }
}
}  // namespace

void Prefab::register_node_key(std::string key, NodeKeyHandler handler) {
  // A second registration of the same key replaces the first. A handler for a built-in key such as
  // "position" is not reached, because fill() tests those names first.
  node_key_handlers()[std::move(key)] = std::move(handler);
}

std::shared_ptr<const Prefab> Prefab::parse(std::string_view json_text, std::string name) {
  auto document = std::make_shared<Document>();
  try {
    document->json = Json::parse(json_text);
  } catch (const Json::exception& e) {
    throw PrefabError("prefab " + name + ": not valid JSON: " + e.what());
  }
  const Json& j = document->json;
  try {
    if (j.is_object() && j.contains("nodes")) {
      if (!j["nodes"].is_array()) throw PrefabError("\"nodes\" must be a list");
      for (const auto& node : j["nodes"]) validate_node(node, "");
    } else {
      validate_node(j, "");
    }
  } catch (const PrefabError& e) {
    throw PrefabError("prefab " + name + ": " + e.what());
  }
  // make_shared cannot reach the private constructor. The name is moved only now because the error
  // messages above need it.
  auto prefab = std::shared_ptr<Prefab>(new Prefab());
  prefab->name_ = std::move(name);
  prefab->document_ = std::move(document);
  return prefab;
}

std::shared_ptr<const Prefab> Prefab::load_resource(const std::filesystem::path& file, std::string_view path) {
  return parse(read_file_contents(file), std::string(path));
}

bool Prefab::is_scene() const { return document_->json.is_object() && document_->json.contains("nodes"); }

std::vector<std::string> Prefab::text_values() const {
  std::vector<std::string> values;
  const std::function<void(const Json&)> collect = [&](const Json& j) {
    if (j.is_string()) {
      values.push_back(j.get<std::string>());
    } else if (j.is_structured()) {
      // Iterating an object yields its values without the keys, so {"name": "Arrow", "tag": "UI"}
      // adds "Arrow" and "UI". Repeated texts are added each time.
      for (const auto& item : j) collect(item);
    }
  };
  collect(document_->json);
  return values;
}

// Builds nodes from the document while they are held (no lifecycle callbacks), then resolves
// references, then releases them.
class PrefabBuilder final : public PrefabReader {
 public:
  PrefabBuilder(const Prefab& prefab, Scene& scene) : prefab_(prefab), scene_(scene) {}

  // `resolve_from` is the prefab's root (null for scene prefabs: paths start at a root name).
  Node& build_root(const Json& json, Node* parent) {
    auto owned = std::unique_ptr<Node>(new Node(scene_, json["name"].get<std::string>()));
    Node& node = *owned;
    node.held_ = true;
    node.parent_ = parent;
    if (parent) {
      if (&parent->scene() != &scene_) node.scene_ = parent->scene_;
      parent->children_.push_back(std::move(owned));
    } else {
      scene_.roots_.push_back(std::move(owned));
    }
    // Recorded before fill(), so that discard() finds the root when fill() throws. Children are
    // not listed: they belong to their root and go with it.
    held_.push_back(&node);
    fill(node, json, node.name());
    return node;
  }

  void set_resolve_root(Node* root) { root_ = root; }

  void resolve_node(std::string path, std::function<void(Node*)> assign) override {
    // The target may not exist yet, so the reference waits in a queue. The current path and field
    // are copied because both can have changed by the time a failure is reported.
    pending_.push_back({current_path_, current_field_, std::move(path), std::move(assign)});
  }

  void resolve_references() {
    for (auto& ref : pending_) {
      const std::string where = context(ref.where) + ": " + ref.field;
      // With a root set, paths are relative to it and "" is the root itself; otherwise the scene
      // looks the path up, starting with a root's name.
      Node* target = root_ ? root_->find(ref.path) : scene_.find(ref.path);
      if (!target) throw PrefabError(where + ": reference '" + ref.path + "' names no node");
      try {
        ref.assign(target);
      } catch (const PrefabError& e) {
        throw PrefabError(where + ": " + e.what());
      }
    }
    pending_.clear();
  }

  void release() {
    // The roots go one by one in build order, so callbacks under the first can run while later
    // ones are still held. The flag has to be cleared before refresh_activity(), as a held node
    // gets no callbacks.
    for (Node* node : held_) {
      node->held_ = false;
      node->refresh_activity();
    }
    held_.clear();
  }

  // Removes whatever was built (nothing was awoken, so no callbacks run).
  void discard() {
    for (Node* node : held_) node->detach_from_parent().reset();
    held_.clear();
  }

  std::string context(const std::string& node_path) const { return "prefab " + prefab_.name() + ": node " + node_path; }

 private:
  struct Pending {
    std::string where;  // the node's path
    std::string field;  // "component T: field f"
    std::string path;
    std::function<void(Node*)> assign;
  };

  // `where` is the node's path inside the prefab, for messages.
  void fill(Node& node, const Json& json, const std::string& where) {
    // The node's own keys and components are read before its children, so this path stays right
    // until a child's fill() replaces it.
    current_path_ = where;
    try {
      // nlohmann::json sorts object keys by default, so they arrive alphabetically, not in file
      // order: "position" comes before "rect", and "rect" before "rotation". A key handler must
      // not count on later keys being applied.
      for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const PrefabValue value(&*it);
        if (key == "name" || key == "components" || key == "children") continue;
        if (key == "active")
          node.active_self_ = value.as_bool();
        else if (key == "tag")
          node.set_tag(value.as_string());
        else if (key == "layer")
          node.set_layer(static_cast<int>(value.as_integer()));
        else if (key == "position") {
          Vec2 p;
          FieldValue<Vec2>::read(p, value, *this);
          node.transform().set_local_position(p);
        } else if (key == "rotation") {
          node.transform().set_local_rotation(static_cast<float>(value.as_number()));
        } else if (key == "scale") {
          Vec2 s;
          FieldValue<Vec2>::read(s, value, *this);
          node.transform().set_local_scale(s);
        } else {
          auto& handlers = node_key_handlers();
          auto h = handlers.find(key);
          if (h == handlers.end()) throw PrefabError("unknown key \"" + key + "\"");
          current_field_ = "key \"" + key + "\"";
          h->second(node, value, *this);
        }
      }
      // Components come after the node's keys, so tag, layer and transform are already set when
      // fields are read.
      if (auto comps = json.find("components"); comps != json.end())
        for (const auto& comp : *comps) add_component(node, comp);
    } catch (const PrefabError& e) {
      const std::string text = e.what();
      if (text.rfind("prefab ", 0) == 0) throw;
      throw PrefabError(context(where) + ": " + text);
    }
    // Children sit outside the try block, since their own fill() has already put the right path in
    // the message.
    if (auto children = json.find("children"); children != json.end()) {
      for (const auto& child_json : *children) {
        Node& child = node.create_child(child_json["name"].get<std::string>());
        fill(child, child_json, where + "/" + child.name());
      }
    }
  }

  void add_component(Node& node, const Json& json) {
    const std::string type_name = json["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::instance().find(type_name);
    if (!type) throw PrefabError("unknown component type \"" + type_name + "\"");
    if (!type->can_create()) throw PrefabError("component type \"" + type_name + "\" cannot be made from a prefab");
    Component& component = node.add_component(type->create(), *type);
    try {
      if (auto enabled = json.find("enabled"); enabled != json.end()) {
        if (!enabled->is_boolean()) throw PrefabError("\"enabled\" must be true or false");
        component.set_enabled(enabled->get<bool>());
      }
      if (auto fields = json.find("fields"); fields != json.end()) {
        for (auto it = fields->begin(); it != fields->end(); ++it) {
          const FieldInfo* field = type->field(it.key());
          if (!field) throw PrefabError("no field \"" + it.key() + "\"");
          // resolve_node() copies this, so a bad reference reports its field even though it fails
          // after the whole tree is built.
          current_field_ = "component " + type_name + ": field " + it.key();
          try {
            field->read(component, PrefabValue(&*it), *this);
          } catch (const PrefabError& e) {
            // Each level adds its part. If the reader of speed throws "expected a number", the
            // caller finally sees "prefab Common/Tooltip: node Tooltip: component Spinner: field
            // speed: expected a number".
            throw PrefabError("field " + it.key() + ": " + e.what());
          }
        }
      }
    } catch (const PrefabError& e) {
      throw PrefabError("component " + type_name + ": " + e.what());
    }
  }

  const Prefab& prefab_;
  Scene& scene_;
  Node* root_ = nullptr;
  std::string current_path_;
  std::string current_field_;  // the field being read, for references resolved later
  std::vector<Node*> held_;
  std::vector<Pending> pending_;
};

namespace {
Node& build_single(const Prefab& prefab, const Json& json, Scene& scene, Node* parent) {
  if (prefab.is_scene())
    throw PrefabError("prefab " + prefab.name() + ": a scene prefab has no single root to instantiate");
  PrefabBuilder builder(prefab, scene);
  Node* root = nullptr;
  try {
    root = &builder.build_root(json, parent);
    builder.set_resolve_root(root);
    builder.resolve_references();
  } catch (...) {
    builder.discard();
    throw;
  }
  // Outside the try block, because discard() is meant for nodes whose components have not woken
  // yet.
  builder.release();
  return *root;
}
}  // namespace

Node& Prefab::instantiate_in(Scene& scene) const { return build_single(*this, document_->json, scene, nullptr); }

Node& Prefab::instantiate(Node* parent) const {
  if (parent) return build_single(*this, document_->json, parent->scene(), parent);
  Engine* engine = Engine::current();
  // Without a parent the current engine's active scene is used; having no engine and having no
  // active scene end in the same error.
  Scene* scene = engine ? engine->scene_manager().active_scene() : nullptr;
  if (!scene) throw PrefabError("prefab " + name_ + ": no active scene to instantiate into");
  return instantiate_in(*scene);
}

void Prefab::instantiate_roots(Scene& scene) const {
  PrefabBuilder builder(*this, scene);
  try {
    if (is_scene()) {
      // The roots are all built before references are resolved, so one root can point into a later
      // one. If one fails, those already built are discarded too.
      for (const auto& node : document_->json["nodes"]) builder.build_root(node, nullptr);
    } else {
      builder.build_root(document_->json, nullptr);
    }
    builder.set_resolve_root(nullptr);
    builder.resolve_references();
  } catch (...) {
    builder.discard();
    throw;
  }
  builder.release();
}

Node& instantiate_prefab(std::string_view resource_path, Node* parent) {
  return Resources::instance().load<Prefab>(resource_path)->instantiate(parent);
}

std::function<void(Scene&)> prefab_scene(std::string resource_path) {
  // The prefab is loaded when the returned function runs, not when it is made, so load errors
  // appear then. The lambda keeps its own path string for that later call.
  return [path = std::move(resource_path)](Scene& scene) {
    Resources::instance().load<Prefab>(path)->instantiate_roots(scene);
  };
}

}  // namespace engine
