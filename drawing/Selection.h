#pragma once
// How a button-like node of the canvas shows that it is selected: its child "Selected" (when it
// has one) is shown, and its shadow child "Shadow" follows the shadow setting.

#include <string_view>

namespace engine {
class Node;
}

namespace drawing {

void ShowSelected(engine::Node& node, bool selected);
void ShowShadow(engine::Node& node, bool shadow);

}  // namespace drawing
