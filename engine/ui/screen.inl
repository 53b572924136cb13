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

// Every enabled drag handler on `node`, in component order: a paged view beside its scroll view
// hears the same drag.
template <class F>
void for_each_drag_handler(Node& node, F&& f) {
  for (std::size_t i = 0; i < node.component_count(); ++i) {
    Component& c = node.component(i);
    if (!c.is_active_and_enabled()) continue;
    if (auto* h = dynamic_cast<DragHandler*>(&c)) f(*h);
  }
}

}  // namespace engine::ui
