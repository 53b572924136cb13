#pragma once
// Makes the canvas, recognition and predictor components known to prefabs by their names.

namespace drawing {

void RegisterComponents();

}  // namespace drawing
