#pragma once
// The background music: one persistent player for the whole run, playing the music of the scene
// on top. A scene names its clip in its own copy of the controller; a scene with the same clip
// leaves the music playing, and closing a laid-over scene brings back the music below.

#include <memory>

#include "ui/navigation/NessessoryObject.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_player.h"

namespace Project::Common::Scripts {

class MusicData : public TraceableData {
public:
    std::shared_ptr<const engine::audio::AudioClip> audioClip;
};

class BackgroundMusicController : public NessessoryObject {
public:
    MusicData musicData;
    engine::audio::AudioPlayer* _audioSource = nullptr;

    void awake() override;
    void start() override;
    void OnSceneChanged(TraceableData* preTrackableObjects, TraceableData* currentTrackableObjects,
                        bool isNewScene) override;

    // The music switch: on plays the music, off mutes it.
    void ToggleMute(bool toggle);
    // Stops the persistent player (the results of a match end the music).
    static void MusicStop();

    static void reflect(engine::Reflection<BackgroundMusicController>& r);

private:
    void PlayClip(const std::shared_ptr<const engine::audio::AudioClip>& clip);
};

}  // namespace Project::Common::Scripts

// A scene sets it as "musicData": {"audioClip": "Sounds/Music/menu"}.
template <>
struct engine::FieldValue<Project::Common::Scripts::MusicData> {
    static void read(Project::Common::Scripts::MusicData& out, const PrefabValue& v, PrefabReader& reader);
    static void copy(const Project::Common::Scripts::MusicData& from, Project::Common::Scripts::MusicData& to,
                     const CloneMap&) {
        to.audioClip = from.audioClip;
    }
};
