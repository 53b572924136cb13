/*
 * Switches named direct children of a node on or off.
 */
#include "drawing/Selection.h"

#include "engine/core/node.h"

namespace drawing {

namespace {
void ShowChild(engine::Node& node, std::string_view name, bool shown) {
    // The loop doesn't stop at a match, so several children sharing the name all change; without a
    // match nothing happens.
    for (engine::Node* child : node.children())
        if (child->name() == name) child->set_active(shown);
}
}  // namespace

void ShowSelected(engine::Node& node, bool selected) { ShowChild(node, "Selected", selected); }
void ShowShadow(engine::Node& node, bool shadow) { ShowChild(node, "Shadow", shadow); }

}  // namespace drawing
