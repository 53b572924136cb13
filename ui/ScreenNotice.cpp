/*
 * Puts a copy of a notice template into the active scene, fills in its text and sets a timer that
 * destroys the copy.
 */
#include "ui/ScreenNotice.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/prefab.h"

namespace Kavlo::Controllers {

ScreenNotice* ScreenNotice::Show(std::string_view templatePath, std::string_view text, float seconds) {
  engine::Engine* running = engine::Engine::current();
  if (!running || !running->scene_manager().active_scene()) return nullptr;
  engine::Node& copy = engine::instantiate_prefab(templatePath);
  auto* notice = copy.get_component<ScreenNotice>();
  // A template that cannot show text is a mistake in the prefab, so the copy is removed before the
  // throw and nothing stays on screen.
  if (!notice || !notice->message) {
    copy.destroy();
    throw engine::PrefabError(std::string(templatePath) + ": the root needs a ScreenNotice with its message text");
  }
  notice->message->set_text(std::string(text));
  notice->invoke(seconds, [&copy] { copy.destroy(); });
  return notice;
}

void ScreenNotice::reflect(engine::Reflection<ScreenNotice>& r) { r.field("message", &ScreenNotice::message); }

}  // namespace Kavlo::Controllers
