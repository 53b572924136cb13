#pragma once
#include "engine/core/node.h"

namespace engine::ui {

template <class T>
T* find_handler(Node* from, Component** owner) {
  for (Node* n = from; n; n = n->parent()) {
    if (!n->active_in_hierarchy()) continue;
    for (std::size_t i = 0; i < n->component_count(); ++i) {
      Component& c = n->component(i);
      if (!c.is_active_and_enabled()) continue;
      if (auto* h = dynamic_cast<T*>(&c)) {
        if (owner) *owner = &c;
        return h;
      }
    }
  }
  return nullptr;
}

}  // namespace engine::ui
