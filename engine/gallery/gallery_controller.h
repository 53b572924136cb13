#pragma once
// What the gallery screen does beyond its prefab: the password field starts filled, the music
// switch mutes the music, and every button and toggle sounds (the clips load on first use).
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/input_field.h"
#include "engine/ui/widgets.h"

namespace engine::gallery {

class GalleryController : public Component {
 public:
  ui::InputField* password = nullptr;
  std::string password_text;
  ui::Toggle* music = nullptr;
  std::string click_sound;  // resource paths of the clips
  std::string toggle_sound;

  void start() override;
  static void reflect(Reflection<GalleryController>& r);

 private:
  static void play(const std::string& sound);
};

}  // namespace engine::gallery
