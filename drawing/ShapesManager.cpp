/*
 * Publishes the page list through a static pointer and builds it from the prefab's nodes on
 * waking.
 */
#include "drawing/ShapesManager.h"

namespace drawing {

ShapesManager* ShapesManager::instance = nullptr;

void ShapesManager::awake() {
    instance = this;
    // The prefab's "shapes" key fills _pageNodes; a list already filled stays as it is.
    if (shapes.empty()) {
        for (engine::Node* page : _pageNodes) shapes.push_back({true, page});
    }
}

void ShapesManager::on_destroy() {
    if (instance == this) instance = nullptr;
}

void ShapesManager::reflect(engine::Reflection<ShapesManager>& r) {
    r.field("shapes", &ShapesManager::_pageNodes).field("lastSelectedShape", &ShapesManager::lastSelectedShape);
}

}  // namespace drawing
