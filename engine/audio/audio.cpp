/*
 * Plays sound through SDL2_mixer in three ways that share one set of mixer channels: channels 0 to
 * 15 are lent to AudioSource objects, 16 carries music, and the rest form a pool for one-shots. A
 * clip holds plain 16-bit samples, and AudioSystem::chunk turns them into the device's format when
 * first needed and caches the result in the clip. When no device is open, calls still update
 * counters, the current music and start times, so state can be asked for as usual.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/stderr_capture.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace {
constexpr int kSourceChannels = 16;  // channels kept for AudioSource; one-shots mix on the rest
constexpr int kTotalChannels = 48;
}  // namespace

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
  SDL_AudioSpec wav_format;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path.c_str(), &wav_format, &buf, &len))
    throw AudioError("cannot load sound " + path + ": " + SDL_GetError());
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_S16SYS,
                        wav_format.channels, wav_format.freq) < 0) {
    SDL_FreeWAV(buf);
    throw AudioError("unsupported sound format: " + path);
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size, len times
  // len_mult.
  std::vector<uint8_t> work(static_cast<size_t>(len) * std::max(1, cvt.len_mult));
  std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) throw AudioError("sound conversion failed: " + path);
  size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : len;
  std::vector<int16_t> samples(bytes / 2);
  std::memcpy(samples.data(), work.data(), samples.size() * 2);
  return from_samples(std::move(samples), wav_format.channels, wav_format.freq, path);
}

std::shared_ptr<AudioClip> AudioClip::from_samples(std::vector<int16_t> interleaved, int channels, int rate,
                                                   std::string name) {
  if (channels < 1 || channels > 8 || rate <= 0) throw AudioError("bad sound layout for " + name);
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->rate_ = rate;
  clip->samples_ = std::move(interleaved);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::load_resource(const std::filesystem::path& file, std::string_view) {
  return load(file.string());
}

AudioClip::~AudioClip() {
  // Mix_FreeChunk stops channels still playing the chunk, so a clip must outlive its one-shots for
  // them to be heard to the end. The samples stay in buffers_, which goes after this body.
  for (auto& [pitch, chunk] : chunks_) Mix_FreeChunk(chunk);
}

float AudioClip::duration() const {
  return static_cast<float>(samples_.size() / static_cast<size_t>(channels_)) / static_cast<float>(rate_);
}

namespace {
AudioSystem* g_current = nullptr;
}

AudioSystem* AudioSystem::current() { return g_current; }

namespace {
std::vector<const AudioSystem*>& live_systems() {
  static std::vector<const AudioSystem*> systems;
  return systems;
}
}  // namespace

bool AudioSystem::is_alive(const AudioSystem* system) {
  const auto& live = live_systems();
  // Compares addresses only, so a pointer to a destroyed system can be passed.
  return system && std::find(live.begin(), live.end(), system) != live.end();
}

AudioSystem::AudioSystem(bool silent) {
  previous_ = g_current;
  g_current = this;
  live_systems().push_back(this);
  for (int c = kSourceChannels - 1; c >= 0; --c) free_channels_.push_back(c);
  if (silent) return;
  // Without a sound card the libraries fill standard error while they search; one line says it.
  StderrCapture search_noise;
  bool opened = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_error_ = SDL_GetError();
  } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    open_error_ = Mix_GetError();
    // Undone here because open_ stays false and the destructor then returns before its own
    // SDL_QuitSubSystem.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    opened = true;
  }
  const std::string noise = search_noise.finish();
  if (!opened) {
    if (open_error_.empty()) open_error_ = "no reason given";
    Log::warning("no audio device (" + open_error_ + "); the game runs without sound");
    return;
  }
  std::fputs(noise.c_str(), stderr);  // a device opened: whatever was said may matter
  Uint16 format = 0;
  // The device may run at another rate or channel count than asked for; chunk() converts to what
  // is reported here.
  Mix_QuerySpec(&device_rate_, &format, &device_channels_);
  Mix_AllocateChannels(kTotalChannels);
  Mix_ReserveChannels(kSourceChannels + 1);  // the sources' channels and the music channel
  music_channel_ = kSourceChannels;
  open_ = true;
}

AudioSystem::~AudioSystem() {
  if (g_current == this) g_current = previous_;
  std::erase(live_systems(), this);
  if (!open_) return;
  Mix_HaltChannel(-1);
  // Clips may outlive the system; their mixer copies must go while the mixer is open.
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The clip converted to the device's rate and channels; a pitch other than 1 resamples it
// (faster and higher, or slower and lower), cached per pitch.
Mix_Chunk* AudioSystem::chunk(const AudioClip& clip, float pitch) {
  // Pitch is kept in hundredths after clamping to 0.1 to 4, so 1.5 gives key 150 and 1.001 shares
  // key 100 with 1.
  int key = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.f) * 100));
  if (auto it = clip.chunks_.find(key); it != clip.chunks_.end()) return it->second;
  const size_t frames = clip.samples_.size() / static_cast<size_t>(clip.channels_);
  // Source frames per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1 steps by 0.5,
  // so 100 frames become 200.
  const double step = static_cast<double>(clip.rate_) / device_rate_ * key / 100.0;
  const size_t out_frames = frames ? static_cast<size_t>(frames / step) : 0;
  std::vector<uint8_t> buffer(out_frames * static_cast<size_t>(device_channels_) * 2);
  auto* out = reinterpret_cast<int16_t*>(buffer.data());
  for (size_t f = 0; f < out_frames; ++f) {
    double pos = f * step;
    // Clamping to the last frame lets the end interpolate with itself. An empty clip never gets
    // here, where frames - 1 would wrap, as out_frames is 0.
    size_t i0 = std::min(frames - 1, static_cast<size_t>(pos)), i1 = std::min(frames - 1, i0 + 1);
    double t = pos - static_cast<double>(i0);
    for (int c = 0; c < device_channels_; ++c) {
      // A mono clip feeds every device channel; source channels beyond the device's are dropped.
      int src = std::min(c, clip.channels_ - 1);
      double a = clip.samples_[i0 * clip.channels_ + src], b = clip.samples_[i1 * clip.channels_ + src];
      out[f * device_channels_ + c] = static_cast<int16_t>(a + (b - a) * t);
    }
  }
  // The chunk points into buffer without copying. Moving the vector keeps its storage in place, so
  // the pointer holds while buffers_ owns it.
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(buffer.data(), static_cast<Uint32>(buffer.size()));
  clip.buffers_.push_back(std::move(buffer));
  clip.chunks_[key] = chunk;
  return chunk;
}

void AudioSystem::play_one_shot(const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) {
  if (!clip) return;
  ++one_shots_;
  if (!open_ || clip->samples_.empty()) return;
  Mix_Chunk* c = chunk(*clip, pitch);
  // -1 picks a free unreserved channel; with all of them busy the sound is dropped.
  int channel = Mix_PlayChannel(-1, c, 0);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

void AudioSystem::play_music(const std::shared_ptr<const AudioClip>& clip) {
  stop_music();
  // Set even without a device, so music_playing() answers the same, and it keeps the clip alive
  // while it loops.
  music_ = clip;
  if (!open_ || !clip || clip->samples_.empty()) return;
  Mix_PlayChannel(music_channel_, chunk(*clip, 1), -1);
  set_music_volume(music_volume_);
}

void AudioSystem::stop_music() {
  if (open_) Mix_HaltChannel(music_channel_);
  music_.reset();
}

void AudioSystem::set_music_muted(bool muted) {
  music_muted_ = muted;
  set_music_volume(music_volume_);
}

void AudioSystem::set_music_volume(float v) {
  music_volume_ = std::clamp(v, 0.f, 1.f);
  // Muting leaves music_volume_ alone, so unmuting brings the old level back.
  if (open_) Mix_Volume(music_channel_, music_muted_ ? 0 : static_cast<int>(music_volume_ * MIX_MAX_VOLUME));
}

int AudioSystem::reserve_channel() {
  if (!free_channels_.empty()) {
    int c = free_channels_.back();
    free_channels_.pop_back();
    return c;
  }
  return -1;  // more sources than channels: they share the one-shot pool
}

void AudioSystem::release_channel(int channel) {
  if (channel < 0) return;
  if (open_) Mix_HaltChannel(channel);
  free_channels_.push_back(channel);
}

AudioSource::AudioSource(AudioSystem& system) : system_(system), channel_(system.reserve_channel()) {}

AudioSource::~AudioSource() {
  // A component's source may outlive the system (a client tears sound down before its scenes).
  if (AudioSystem::is_alive(&system_)) system_.release_channel(channel_);
}

void AudioSource::set_volume(float v) {
  volume_ = std::clamp(v, 0.f, 1.f);
  if (system_.open_ && playing_ >= 0) Mix_Volume(playing_, static_cast<int>(volume_ * MIX_MAX_VOLUME));
}

void AudioSource::play() {
  if (!clip_) return;
  stop();
  // Noted before the early return, since the silent case measures playing time from it.
  started_ = system_.time_;
  if (!system_.open_ || clip_->samples_.empty()) return;
  playing_ = Mix_PlayChannel(channel_, system_.chunk(*clip_, 1), loop_ ? -1 : 0);
  if (playing_ >= 0) Mix_Volume(playing_, static_cast<int>(volume_ * MIX_MAX_VOLUME));
}

void AudioSource::stop() {
  // A channel from the shared pool may have passed to another sound, so it is halted only while it
  // still carries this clip's chunk.
  if (started_ >= 0 && system_.open_ && playing_ >= 0 && Mix_GetChunk(playing_) == system_.chunk(*clip_, 1))
    Mix_HaltChannel(playing_);
  started_ = -1;
  playing_ = -1;
}

bool AudioSource::is_playing() const {
  if (started_ < 0 || !clip_) return false;
  if (system_.open_)
    return playing_ >= 0 && Mix_Playing(playing_) != 0 && Mix_GetChunk(playing_) == system_.chunk(*clip_, 1);
  // Without a device the clock decides: a 2 s clip started at 10 plays until 12, a looping one
  // until stop().
  return loop_ || system_.time_ - started_ < clip_->duration();
}

}  // namespace engine::audio
