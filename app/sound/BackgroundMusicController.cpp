/*
 * Plays one looping music clip and changes it when a scene brings another. awake() passes a copy
 * of this object's music data to StartUp(); the main instance then gets its player in start(), and
 * OnSceneChanged() hands later clips to it. Until start() has run there is no player, so the other
 * methods check for it, except PlayClip(), whose callers must have done so.
 */
#include "app/sound/BackgroundMusicController.h"

#include "backend/session/DataManager.h"
#include "engine/core/node.h"

namespace Project::Common::Scripts {

using Project::Common::Controllers::DataManager;

void BackgroundMusicController::awake() { StartUp(std::make_shared<MusicData>(musicData)); }

void BackgroundMusicController::start() {
    if (!isMain()) return;  // a later scene's copy: its clip went to the survivor
    _audioSource = get_component<engine::audio::AudioPlayer>();
    if (!_audioSource) _audioSource = &node().add_component<engine::audio::AudioPlayer>();
    _audioSource->loop = true;
    // The setting says whether music is on, the player wants to know whether it is muted, hence
    // the negation; ToggleMute() does the same.
    _audioSource->set_mute(!DataManager::gameData().localData.isMusicOn);
    PlayClip(musicData.audioClip);
}

void BackgroundMusicController::OnSceneChanged(TraceableData*, TraceableData* currentTrackableObjects, bool) {
    auto* current = dynamic_cast<MusicData*>(currentTrackableObjects);
    // A scene with the same clip returns here, so its music plays on instead of starting over.
    // Data of another type gives null from the cast and is ignored.
    if (!current || !_audioSource || current->audioClip == _audioSource->clip) return;
    PlayClip(current->audioClip);
}

void BackgroundMusicController::PlayClip(const std::shared_ptr<const engine::audio::AudioClip>& clip) {
    // A null clip is allowed and means silence: a scene without music stops the player.
    _audioSource->clip = clip;
    if (clip)
        _audioSource->play();
    else
        _audioSource->stop();
}

void BackgroundMusicController::ToggleMute(bool toggle) {
    if (_audioSource) _audioSource->set_mute(!toggle);
}

void BackgroundMusicController::MusicStop() {
    // Static, so it looks up the instance itself and does nothing when there is none or it has no
    // player yet.
    if (auto* music = FindInstance<BackgroundMusicController>(); music && music->_audioSource)
        music->_audioSource->stop();
}

void BackgroundMusicController::reflect(engine::Reflection<BackgroundMusicController>& r) {
    r.inherit<NessessoryObject>().field("musicData", &BackgroundMusicController::musicData);
}

}  // namespace Project::Common::Scripts

void engine::FieldValue<Project::Common::Scripts::MusicData>::read(Project::Common::Scripts::MusicData& out,
                                                                  const PrefabValue& v, PrefabReader& reader) {
    // When the prefab does not give the member, the clip stays as it was.
    if (auto clip = v.member("audioClip"))
        FieldValue<std::shared_ptr<const engine::audio::AudioClip>>::read(out.audioClip, *clip, reader);
}
