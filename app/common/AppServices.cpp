/*
 * Registers the audio components and the music and sound effect controllers under fixed names,
 * which must match the ones prefabs use.
 */
#include "app/common/AppServices.h"

#include "app/sound/BackgroundMusicController.h"
#include "app/sound/SoundEffectsController.h"
#include "engine/audio/audio_player.h"

namespace Project::Common::Scripts {

void RegisterAppServiceComponents() {
    engine::audio::register_audio_components();
    engine::register_component<BackgroundMusicController>("BackgroundMusicController");
    engine::register_component<SoundEffectsController>("SoundEffectsController");
}

}  // namespace Project::Common::Scripts
