#pragma once
// Sound effects: short sounds on one shared player, silent while the player has switched sound
// off, and sounds on players of their own (the looping drawing sound of a match) that play
// regardless of the switch and go away when they stop.

#include <memory>
#include <random>

#include "engine/audio/audio.h"
#include "engine/audio/audio_player.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"

namespace Project::Common::Scripts {

class SoundEffectsController : public engine::Component {
public:
    static constexpr const char* kAudioSourceTemplate = "Common/audio_source";
    static constexpr float kLowestPitch = 0.8f, kHighestPitch = 1.2f;

    void start() override;
    void on_destroy() override;

    // Once on the shared player at `volume`; with `randomPitch` the player takes a pitch in
    // [0.8, 1.2] first, which stays for later sounds. Nothing while sound is switched off.
    static void PlayOneShot(const std::shared_ptr<const engine::audio::AudioClip>& clip, float volume,
                            bool randomPitch);
    static void PlayOneShot(const std::shared_ptr<const engine::audio::AudioClip>& clip);
    // On a player of its own made from the "Common/audio_source" template, whatever the sound
    // switch says; the player is destroyed once it has stopped. Null without a registered
    // controller to host that.
    static engine::audio::AudioPlayer* Play(const std::shared_ptr<const engine::audio::AudioClip>& clip, float volume,
                                            bool isLoop);

    static SoundEffectsController* instance() { return _instance; }
    engine::audio::AudioPlayer* player() const { return _player; }

    static void reflect(engine::Reflection<SoundEffectsController>&) {}

private:
    static bool SoundIsOn();
    static engine::Routine DestroyWhenStopped(engine::Weak<engine::audio::AudioPlayer> player);

    static SoundEffectsController* _instance;
    engine::audio::AudioPlayer* _player = nullptr;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace Project::Common::Scripts
