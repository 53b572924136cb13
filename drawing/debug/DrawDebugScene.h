#pragma once
// The debug scene "draw" (resources/Scenes/draw.prefab.json): a drawing board to draw on with
// the mouse (or a finger), the preview of the network input, and the three best guesses after
// every stroke.

namespace drawing {

// Registers the component types the scene's prefab names.
void RegisterDrawDebugComponents();

}  // namespace drawing
