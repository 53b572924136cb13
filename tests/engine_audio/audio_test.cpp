/*
 * Checks clip loading, lookup by resource path and playback state. writeWav builds small WAV files
 * in the shared temp directory through put16 and put32, and the first two tests read them back
 * directly and through the Resources singleton. That singleton's roots are process-wide state, so
 * a test that changes them has to put them back for the tests after it. The playback tests move a
 * silent AudioSystem forward by hand with advance(), and the last one runs on whatever device the
 * machine offers.
 */
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/core/resources.h"

using namespace engine::audio;

namespace {
using test_support::temp_dir;

// Bytes go out in the host's memory order, so the header matches WAV's little-endian fields on a
// little-endian machine.
void put32(std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); }
void put16(std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); }

// A mono 8 kHz 16-bit WAV of `frames` samples.
std::string writeWav(const std::string& name, int frames) {
  auto path = (temp_dir() / name).string();
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  // The RIFF size counts what follows this field: 36 header bytes plus two per sample, so 4000
  // frames give 8036.
  put32(o, 36 + frames * 2);
  o.write("WAVEfmt ", 8);
  put32(o, 16);
  put16(o, 1);
  put16(o, 1);
  put32(o, 8000);
  // Bytes per second: 8000 frames of one 2-byte sample.
  put32(o, 16000);
  put16(o, 2);
  put16(o, 16);
  o.write("data", 4);
  put32(o, frames * 2);
  // A sawtooth that climbs from 0 to 39 * 500 = 19500 every 40 samples, which stays inside the
  // signed 16-bit range.
  for (int i = 0; i < frames; ++i) put16(o, static_cast<uint16_t>((i % 40) * 500));
  return path;
}
}  // namespace

TEST(Audio, ClipsLoadFromWavAndBadFilesAreErrors) {
  auto clip = AudioClip::load(writeWav("beep.wav", 4000));
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->rate(), 8000);
  EXPECT_NEAR(clip->duration(), 0.5f, 1e-3);
  EXPECT_THROW(AudioClip::load((temp_dir() / "missing.wav").string()), AudioError);
  auto junk = (temp_dir() / "junk.wav").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before load
  // opens the file.
  std::ofstream(junk) << "not a sound";
  EXPECT_THROW(AudioClip::load(junk), AudioError);
}

TEST(Audio, ClipsLoadByResourcePath) {
  auto root = temp_dir() / "sound-resources";
  std::filesystem::create_directories(root / "UI");
  std::filesystem::copy_file(writeWav("click.wav", 800), root / "UI" / "click.wav",
                             std::filesystem::copy_options::overwrite_existing);
  auto& resources = engine::Resources::instance();
  auto saved = resources.roots();
  resources.set_roots({root});
  auto clip = resources.load<AudioClip>("UI/click");
  EXPECT_NEAR(clip->duration(), 0.1f, 1e-3);
  EXPECT_THROW(resources.load<AudioClip>("UI/missing"), engine::ResourceError);
  resources.set_roots(saved);
}

// Every sound recipe in the resources became a clip the game can load by its resource path.
TEST(Audio, EverySoundRecipeBuildsALoadableClip) {
  const std::filesystem::path source = TRAMZO_RESOURCE_DIR;
  int recipes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (entry.path().extension() != ".sox") continue;
    ++recipes;
    // Turns a file such as Sounds/Music/x.sox into the key "Sounds/Music/x"; generic_string keeps
    // forward slashes, which the prefix check below relies on.
    auto path = std::filesystem::relative(entry.path(), source).replace_extension().generic_string();
    SCOPED_TRACE(path);
    auto clip = engine::Resources::instance().load<AudioClip>(path);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(clip->duration(), 0.01f);
    // Effects are short; music loops are longer.
    EXPECT_LT(clip->duration(), path.starts_with("Sounds/Music/") ? 30.f : 3.f);
    int peak = 0;
    // Widening to int first lets -32768 become 32768, which a 16-bit value could not hold.
    for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(int{v}));
    EXPECT_GT(peak, 3000) << "nearly silent";
    EXPECT_LT(peak, 32767) << "clipped";
  }
  // Without this an empty folder would pass, since the loop would check nothing.
  EXPECT_GT(recipes, 0);
}

TEST(Audio, SilentPlayersKeepTheirState) {
  AudioSystem sys(true);
  EXPECT_TRUE(sys.silent());
  EXPECT_EQ(AudioSystem::current(), &sys);
  auto clip = AudioClip::from_samples(std::vector<int16_t>(8000, 0), 1, 8000);  // one second
  AudioSource once(sys), looped(sys);
  once.set_clip(clip);
  looped.set_clip(clip);
  looped.set_loop(true);
  once.play();
  looped.play();
  EXPECT_TRUE(once.is_playing());
  // 0.6 of the one-second clip has played; the second step reaches 1.2, past the end for the plain
  // source, while the looping one goes on.
  sys.advance(0.6);
  EXPECT_TRUE(once.is_playing());
  sys.advance(0.6);
  EXPECT_FALSE(once.is_playing());
  EXPECT_TRUE(looped.is_playing());
  looped.stop();
  EXPECT_FALSE(looped.is_playing());

  sys.play_one_shot(clip, 0.5f, 1.5f);
  EXPECT_EQ(sys.one_shots_played(), 1);
  sys.play_music(clip);
  sys.set_music_muted(true);
  // Muting leaves the music playing; stop_music is what ends it.
  EXPECT_TRUE(sys.music_playing());
  EXPECT_TRUE(sys.music_muted());
  sys.stop_music();
  EXPECT_FALSE(sys.music_playing());
}

TEST(Audio, ADeviceIfThereIsOneElseSilence) {
  // Whatever this machine has, opening, playing and closing must work.
  AudioSystem sys(false);
  auto clip = AudioClip::from_samples(std::vector<int16_t>(800, 1000), 1, 8000);
  AudioSource src(sys);
  src.set_clip(clip);
  src.play();
  sys.play_one_shot(clip, 1, 0.5f);
  src.stop();
  EXPECT_FALSE(src.is_playing());
}
