/*
 * Finds reflected fields, methods and component types by name, and creates components through the
 * factory stored in their type. Lookups return non-owning pointers, null when nothing matches.
 */
#include "engine/core/component_type.h"

#include <algorithm>

#include "engine/core/node.h"

namespace engine {

// The explicit template argument is needed: a plain map(original) would pick this overload again
// and recurse without end.
Node* CloneMap::map(Node* original) const { return map<Node>(original); }

std::unique_ptr<Component> ComponentType::create() const {
  if (!factory_) return nullptr;
  return factory_();
}

const FieldInfo* ComponentType::field(std::string_view name) const {
  for (const auto& f : fields_)
    if (f->name() == name) return f.get();
  return nullptr;
}

const MethodInfo* ComponentType::method(std::string_view name) const {
  for (const auto& m : methods_)
    if (m->name == name) return m.get();
  return nullptr;
}

bool ComponentType::is_a(const ComponentType& other) const {
  // The list already includes indirect bases, so one flat search by address is enough.
  return this == &other || std::find(bases_.begin(), bases_.end(), &other) != bases_.end();
}

ComponentRegistry& ComponentRegistry::instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::add_type(ComponentType& type, std::string name) {
  // The first registered name becomes the type's own name; later ones are aliases.
  if (std::none_of(by_name_.begin(), by_name_.end(), [&](const auto& entry) { return entry.second == &type; }))
    type.name_ = name;
  // Inserted after the scan above, which would otherwise find this entry and leave a new type
  // unnamed. A name already present is repointed to this type.
  by_name_[std::move(name)] = &type;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : by_name_) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine
