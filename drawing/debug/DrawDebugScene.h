#pragma once
// The debug scene "draw": a drawing board to draw on with the mouse (or a finger), the preview
// of the network input, and the three best guesses after every stroke.

namespace engine {
class Scene;
class SceneManager;
}  // namespace engine

namespace drawing {

void BuildDrawDebugScene(engine::Scene& scene);
// Registers the scene under the name "draw".
void RegisterDrawDebugScene(engine::SceneManager& scenes);

}  // namespace drawing
