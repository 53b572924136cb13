#pragma once
// Sound through SDL2_mixer: clips loaded by path, the shared one-shot player, players of their
// own, and music. Without an audio device (servers, CI) everything runs silently: clips still
// load and are checked, players still keep their state and timings.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine::audio {

class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decoded 16-bit PCM, the one form every clip is kept in.
class AudioClip {
 public:
  // A WAV file. Errors (missing file, not a WAV) throw AudioError.
  static std::shared_ptr<AudioClip> load(const std::string& path);
  // As a resource: "UI/Sounds/click" names a .wav file among the resource folders.
  static std::vector<std::string> resource_extensions() { return {".wav"}; }
  static std::shared_ptr<const AudioClip> load_resource(const std::filesystem::path& file, std::string_view path);
  static std::shared_ptr<AudioClip> from_samples(std::vector<int16_t> interleaved, int channels, int rate,
                                                 std::string name = "generated");
  ~AudioClip();

  const std::string& name() const { return name_; }
  float duration() const;  // seconds
  int channels() const { return channels_; }
  int rate() const { return rate_; }
  const std::vector<int16_t>& samples() const { return samples_; }

 private:
  friend class AudioSystem;
  friend class AudioSource;
  AudioClip() = default;
  std::string name_;
  int channels_ = 1, rate_ = 44100;
  std::vector<int16_t> samples_;
  // Mixer copies converted to the device format, per pitch (in hundredths).
  mutable std::unordered_map<int, Mix_Chunk*> chunks_;
  mutable std::vector<std::vector<uint8_t>> buffers_;
};

class AudioSystem;

// A player of its own (a looping ambience, a countdown tick): one mixer channel.
class AudioSource {
 public:
  explicit AudioSource(AudioSystem& system);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void set_clip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  void set_loop(bool loop) { loop_ = loop; }
  bool loop() const { return loop_; }
  void set_volume(float v);
  float volume() const { return volume_; }
  void play();
  void stop();
  bool is_playing() const;

 private:
  AudioSystem& system_;
  int channel_;       // reserved mixer channel, -1 when all are taken (then the shared pool)
  int playing_ = -1;  // the channel the current play() got
  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  double started_ = -1;  // system time when play() ran; the silent backend's playing state
};

class AudioSystem {
 public:
  // Opens the default audio device; with `silent` (or when no device opens) nothing is played.
  explicit AudioSystem(bool silent = false);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The audio system made most recently that is still alive (components reach sound through it).
  static AudioSystem* current();
  // Whether `system` is an audio system that has not been destroyed.
  static bool is_alive(const AudioSystem* system);
  bool silent() const { return !open_; }
  // Why no device opened (empty when one did, or when silent was asked for).
  const std::string& open_error() const { return open_error_; }
  // Advances the clock the silent backend measures playing time with.
  void advance(double seconds) { time_ += seconds; }
  double time() const { return time_; }

  // The shared one-shot player: fire and forget, overlapping.
  void play_one_shot(const std::shared_ptr<const AudioClip>& clip, float volume = 1, float pitch = 1);
  int one_shots_played() const { return one_shots_; }

  // Music: one looping clip at a time, muted or not.
  void play_music(const std::shared_ptr<const AudioClip>& clip);
  void stop_music();
  void set_music_muted(bool muted);
  bool music_muted() const { return music_muted_; }
  bool music_playing() const { return music_ != nullptr; }
  void set_music_volume(float v);

 private:
  friend class AudioSource;
  Mix_Chunk* chunk(const AudioClip& clip, float pitch);
  int reserve_channel();
  void release_channel(int channel);

  AudioSystem* previous_ = nullptr;
  bool open_ = false;
  std::string open_error_;
  int device_rate_ = 44100, device_channels_ = 2;
  double time_ = 0;
  int one_shots_ = 0;
  std::vector<int> free_channels_;
  int next_channel_ = 0;
  std::shared_ptr<const AudioClip> music_;
  int music_channel_ = -1;
  bool music_muted_ = false;
  float music_volume_ = 1;
};

}  // namespace engine::audio
