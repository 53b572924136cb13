#pragma once
// Makes the UI components known to prefabs by their class names ("Text", "Panel", "Button", …)
// and adds the node keys that place a rect transform in a prefab:
//
//   "rect": [x, y, w, h]        a w × h rectangle at (x, y) from the parent's top-left corner,
//                               y down (the numbers a screen mock-up gives)
//   "stretch": [l, b, r, t]     fills the parent, inset by the margins ([] fills it exactly)
//
// Either key adds the node's RectTransform (or sets the one it has). Calling again is harmless.

namespace engine::ui {

void register_ui_components();

}  // namespace engine::ui
