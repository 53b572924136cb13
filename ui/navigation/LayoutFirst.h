#pragma once
// Nodes shown for the first time have no place yet until the screen lays them out; animations
// that start from a node's place lay the screen out first.

#include <vector>

#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace UiNavigationManager {

inline void LayOutIfUnplaced(const std::vector<engine::Node*>& nodes) {
  for (engine::Node* n : nodes) {
    auto* rt = n ? n->get_component<engine::ui::RectTransform>() : nullptr;
    if (rt && !rt->laid_out()) {
      if (engine::ui::Screen* screen = engine::ui::Screen::current()) screen->layout();
      return;
    }
  }
}

}  // namespace UiNavigationManager
