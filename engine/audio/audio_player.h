#pragma once
// An audio player on a node, for prefabs and scene components: a clip, its volume, pitch and
// loop, a mute switch that silences without forgetting the volume, and one-shots through the
// shared player at this player's volume and pitch. It plays through the audio system that is
// current when it first plays.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine::audio {

class AudioPlayer : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float pitch = 1;  // for one-shots (the shared player resamples per pitch)
  bool loop = false;
  bool play_on_awake = false;

  ~AudioPlayer() override;
  void awake() override;
  void on_destroy() override;

  void play();
  void stop();
  bool is_playing() const;
  // System time (AudioSystem::time) at which the current play began; negative when stopped.
  double playing_since() const { return is_playing() ? since_ : -1; }
  void set_mute(bool mute);
  bool mute() const { return mute_; }
  void set_volume(float v);
  // `c` once through the shared player, at `volume_scale` times this player's volume.
  void play_one_shot(const std::shared_ptr<const AudioClip>& c, float volume_scale = 1);

  static void reflect(Reflection<AudioPlayer>& r);

 private:
  // The source on the current system (made on first use); null without an audio system.
  AudioSource* source();
  void release();

  AudioSystem* system_ = nullptr;
  std::unique_ptr<AudioSource> source_;
  bool mute_ = false;
  double since_ = -1;
};

// Makes AudioPlayer known to prefabs.
void register_audio_components();

}  // namespace engine::audio
