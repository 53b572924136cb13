/*
 * Lets a component play a clip through an AudioSource that is made on first use and remade when
 * its AudioSystem has gone. Fields such as clip, volume and loop are copied to the source in
 * play(), and system_ is checked with is_alive before the source is used.
 */
#include "engine/audio/audio_player.h"

#include <algorithm>

#include "engine/core/component_type.h"

namespace engine::audio {

AudioPlayer::~AudioPlayer() { release(); }

void AudioPlayer::awake() {
  if (play_on_awake) play();
}

void AudioPlayer::on_destroy() { release(); }

void AudioPlayer::release() {
  source_.reset();
  system_ = nullptr;
}

AudioSource* AudioPlayer::source() {
  if (source_ && AudioSystem::is_alive(system_)) return source_.get();
  source_.reset();  // its system is gone
  system_ = AudioSystem::current();
  if (!system_) return nullptr;
  source_ = std::make_unique<AudioSource>(*system_);
  return source_.get();
}

void AudioPlayer::play() {
  AudioSource* s = source();
  if (!s || !clip) return;
  s->set_clip(clip);
  s->set_loop(loop);
  // Muting is volume 0, so a muted clip keeps running and can become audible midway.
  s->set_volume(mute_ ? 0.f : volume);
  s->play();
  since_ = system_->time();
}

void AudioPlayer::stop() {
  if (source_ && AudioSystem::is_alive(system_)) source_->stop();
  since_ = -1;
}

bool AudioPlayer::is_playing() const {
  // A different clip assigned since play() counts as not playing.
  return source_ && AudioSystem::is_alive(system_) && source_->clip() == clip && source_->is_playing();
}

void AudioPlayer::set_mute(bool m) {
  mute_ = m;
  if (source_ && AudioSystem::is_alive(system_)) source_->set_volume(mute_ ? 0.f : volume);
}

void AudioPlayer::set_volume(float v) {
  volume = std::clamp(v, 0.f, 1.f);
  // set_mute passes the new volume on, or keeps 0 while muted.
  set_mute(mute_);
}

void AudioPlayer::play_one_shot(const std::shared_ptr<const AudioClip>& c, float volume_scale) {
  AudioSystem* system = AudioSystem::current();
  // A muted player skips one-shots altogether.
  if (!system || !c || mute_) return;
  system->play_one_shot(c, std::clamp(volume * volume_scale, 0.f, 1.f), pitch);
}

void AudioPlayer::reflect(Reflection<AudioPlayer>& r) {
  r.field("clip", &AudioPlayer::clip)
      .field("volume", &AudioPlayer::volume)
      .field("pitch", &AudioPlayer::pitch)
      .field("loop", &AudioPlayer::loop)
      .field("play_on_awake", &AudioPlayer::play_on_awake);
}

void register_audio_components() { register_component<AudioPlayer>("AudioPlayer"); }

}  // namespace engine::audio
