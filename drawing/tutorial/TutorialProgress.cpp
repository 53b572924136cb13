#include "drawing/tutorial/TutorialProgress.h"

#include "drawing/tutorial/TutorialController.h"
#include "engine/ui/graphic.h"

namespace Project::Tutorial {

void TutorialProgress::update() {
  if (!tutorial) return;
  const int recognised = tutorial->NumberOfDrawings();
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (!dots[i]) continue;
    const engine::Color wanted = static_cast<int>(i) < recognised ? done : todo;
    // Compared first so that an unchanged dot is not written again.
    if (!(dots[i]->color == wanted)) dots[i]->color = wanted;
  }
}

void TutorialProgress::reflect(engine::Reflection<TutorialProgress>& r) {
  r.field("tutorial", &TutorialProgress::tutorial)
      .field("dots", &TutorialProgress::dots)
      .field("done", &TutorialProgress::done)
      .field("todo", &TutorialProgress::todo);
}

}  // namespace Project::Tutorial
