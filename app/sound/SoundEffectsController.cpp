/*
 * Plays sound effects through the controller that started last, which start() records in
 * _instance. One-shots share that controller's player and obey the sound switch. Play() builds a
 * separate node for its sound, ignores the switch, and leaves a routine on the controller that
 * destroys the node after playback ends.
 */
#include "app/sound/SoundEffectsController.h"

#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"

namespace Project::Common::Scripts {

using Project::Common::Controllers::DataManager;

SoundEffectsController* SoundEffectsController::_instance = nullptr;

void SoundEffectsController::start() {
    _player = get_component<engine::audio::AudioPlayer>();
    if (!_player) _player = &node().add_component<engine::audio::AudioPlayer>();
    // Registered after _player is set, so the static methods can use the player without testing it
    // for null.
    _instance = this;
}

void SoundEffectsController::on_destroy() {
    // Another controller may have registered since this one started, and its registration has to
    // survive.
    if (_instance == this) _instance = nullptr;
}

bool SoundEffectsController::SoundIsOn() { return DataManager::gameData().localData.isSoundOn; }

void SoundEffectsController::PlayOneShot(const std::shared_ptr<const engine::audio::AudioClip>& clip, float volume,
                                         bool randomPitch) {
    if (!_instance || !clip || !SoundIsOn()) return;
    if (randomPitch)
        _instance->_player->pitch = std::uniform_real_distribution<float>(kLowestPitch, kHighestPitch)(_instance->_random);
    _instance->_player->play_one_shot(clip, volume);
}

void SoundEffectsController::PlayOneShot(const std::shared_ptr<const engine::audio::AudioClip>& clip) {
    PlayOneShot(clip, 1, false);
}

// The returned pointer dies with its node once playback stops, so code that keeps it needs a weak
// handle of its own. A looping sound lives until something stops or destroys it.
engine::audio::AudioPlayer* SoundEffectsController::Play(const std::shared_ptr<const engine::audio::AudioClip>& clip,
                                                         float volume, bool isLoop) {
    if (!_instance) {
        engine::Log::error("SoundEffectsController.Play: no sound-effects controller has started");
        return nullptr;
    }
    engine::Node& node = engine::instantiate_prefab(kAudioSourceTemplate);
    node.transform().set_position({0, 0});
    auto* player = node.get_component<engine::audio::AudioPlayer>();
    if (!player) player = &node.add_component<engine::audio::AudioPlayer>();
    player->clip = clip;
    player->set_volume(volume);
    player->loop = isLoop;
    player->play();
    _instance->start_routine(DestroyWhenStopped(engine::Weak<engine::audio::AudioPlayer>(player)));
    return player;
}

engine::Routine SoundEffectsController::DestroyWhenStopped(engine::Weak<engine::audio::AudioPlayer> player) {
    // The wait looks through a pointer into this frame: with g++ 12 a copy of the reference
    // captured in the co_await operand lost its liveness flag early (AddressSanitizer caught it).
    const engine::Weak<engine::audio::AudioPlayer>* watched = &player;
    co_await engine::wait_until([watched] { return !*watched || !(*watched)->is_playing(); });
    // The wait also ends when the player is already gone, and then there is no node left to
    // destroy.
    if (engine::audio::AudioPlayer* p = player.get()) p->node().destroy();
}

}  // namespace Project::Common::Scripts
