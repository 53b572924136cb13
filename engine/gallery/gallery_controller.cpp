/*
 * Gives the gallery screen its behaviour at start: it fills the password field and connects the
 * music switch and the sounds of the buttons and toggles below its node.
 */
#include "engine/gallery/gallery_controller.h"

#include "engine/audio/audio.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"

namespace engine::gallery {

void GalleryController::start() {
  // An unset pointer skips its step, so a prefab may leave the field or the switch out.
  if (password) password->set_text_without_notify(password_text);
  if (music)
    music->on_value_changed.connect([](bool on) {
      if (auto* a = audio::AudioSystem::current()) a->set_music_muted(!on);
    });
  // The path is copied into each listener, so changing click_sound after start() has no effect.
  for (ui::Button* b : node().get_components_in_children<ui::Button>(true))
    b->on_click.connect([sound = click_sound] { play(sound); });
  for (ui::Toggle* t : node().get_components_in_children<ui::Toggle>(true))
    t->on_value_changed.connect([sound = toggle_sound](bool) { play(sound); });
}

void GalleryController::play(const std::string& sound) {
  // An empty path means no sound.
  if (sound.empty()) return;
  if (auto* a = audio::AudioSystem::current())
    a->play_one_shot(Resources::instance().load<audio::AudioClip>(sound), 0.7f);
}

void GalleryController::reflect(Reflection<GalleryController>& r) {
  r.field("password", &GalleryController::password)
      .field("password_text", &GalleryController::password_text)
      .field("music", &GalleryController::music)
      .field("click_sound", &GalleryController::click_sound)
      .field("toggle_sound", &GalleryController::toggle_sound);
}

}  // namespace engine::gallery
