// Reading the next screens ahead: what a screen names is in the resource cache before it is built,
// and what cannot be read is left for the build to report.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup/StartupPreload.h"
#include "engine/audio/audio.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "engine/render/image.h"
#include "engine/ui/services.h"
#include "tests/support/temp_dir.h"

namespace startup_test {
namespace {

namespace fs = std::filesystem;
using Project::Common::Scripts::StartupPreload;

// The parent folders are made first because an ofstream doesn't create them. Binary mode keeps the
// bytes of the sound file unchanged on every platform.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A tenth of a second of silence, 16-bit mono.
void WriteSound(const fs::path& file) {
  // 800 samples at 8,000 a second last 0.1 s; at two bytes each they take 1,600 bytes.
  const std::uint32_t rate = 8000, samples = 800, data = samples * 2;
  std::string wav = "RIFF";
  // Appends the lowest byte first, as RIFF requires: word(8000, 4) adds 40 1F 00 00 in
  // hexadecimal.
  auto word = [&wav](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
  // for the data chunk's header and the samples, 1,636 in all.
  word(36 + data, 4);
  wav += "WAVEfmt ";
  // In order: chunk size, PCM format, one channel, sample rate, bytes per second, bytes per sample
  // frame and bits per sample. The byte rate and frame size must agree with the 16-bit mono data.
  word(16, 4), word(1, 2), word(1, 2), word(rate, 4), word(rate * 2, 4), word(2, 2), word(16, 2);
  wav += "data";
  word(data, 4);
  wav.append(data, '\0');
  Write(file, wav);
}

// Points the shared resource roots at a folder of the test's own and puts the previous roots back
// afterwards.
class ReadAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    StartupPreload::Wait();  // no read of another test is still looking in the folders
    saved_ = engine::Resources::instance().roots();
    root_ = test_support::own_temp_dir("startup-preload");
    fs::remove_all(root_);
    engine::Resources::instance().set_roots({root_});
  }
  void TearDown() override {
    // A test may stop early at a failed assertion, so a read still under way has to finish before
    // its roots are swapped and its folder is deleted.
    StartupPreload::Wait();
    engine::Resources::instance().set_roots(saved_);
    fs::remove_all(root_);
  }

  fs::path root_;
  std::vector<fs::path> saved_;
};

TEST_F(ReadAhead, AScreensPicturesSoundsAndTemplatesAreCachedBeforeItIsBuilt) {
  // The card names one picture, one sound and one template. The label is ordinary text beside
  // them, in Persian, so the reader also meets a string that names no resource.
  Write(root_ / "Screens/Card.prefab.json", R"({"nodes": [{"name": "Card", "components": [
      {"type": "Image", "fields": {"sprite": "Pictures/dot"}},
      {"type": "AudioPlayer", "fields": {"clip": "Sounds/tick"}},
      {"type": "Spawner", "fields": {"template": "Templates/Badge", "label": "یک کارت"}}]}]})");
  Write(root_ / "Templates/Badge.prefab.json",
        R"({"name": "Badge", "components": [{"type": "Image", "fields": {"sprite": "Pictures/star"}}]})");
  fs::create_directories(root_ / "Pictures");
  engine::render::Image(4, 4, engine::Color::white()).save_png((root_ / "Pictures/dot.png").string());
  engine::render::Image(2, 2, engine::Color::white()).save_png((root_ / "Pictures/star.png").string());
  WriteSound(root_ / "Sounds/tick.wav");

  StartupPreload::Start({"Screens/Card"});
  // Reading goes on after Start returns; deleting the folder without this wait could take files
  // away before they were read.
  StartupPreload::Wait();
  // With the files gone, only the cache can answer.
  fs::remove_all(root_);
  auto& resources = engine::Resources::instance();
  EXPECT_TRUE(resources.try_load<engine::Prefab>("Screens/Card"));
  EXPECT_TRUE(resources.try_load<engine::Prefab>("Templates/Badge"));
  const auto dot = resources.try_load<engine::ui::Sprite>("Pictures/dot");
  ASSERT_TRUE(dot);
  // The two pictures differ in size, so a width of 4 also shows that the dot wasn't mixed up with
  // the 2-pixel star.
  EXPECT_EQ(dot->image->width(), 4);
  EXPECT_TRUE(resources.try_load<engine::ui::Sprite>("Pictures/star"));  // named only by the template
  EXPECT_TRUE(resources.try_load<engine::audio::AudioClip>("Sounds/tick"));
}

TEST_F(ReadAhead, WhatCannotBeReadIsLeftForTheBuildToReport) {
  Write(root_ / "Screens/Broken.prefab.json", R"({"nodes": [{"name": "Card", "components": [
      {"type": "Image", "fields": {"sprite": "Pictures/damaged"}},
      {"type": "Image", "fields": {"sprite": "Pictures/missing"}}]}]})");
  Write(root_ / "Pictures/damaged.png", "not a picture");
  Write(root_ / "Screens/NotJson.prefab.json", "{ nodes: ");

  // Three kinds of trouble: a good screen naming a damaged and a missing picture, a screen that
  // isn't valid JSON, and a screen with no file. None of them may escape from Start or Wait.
  StartupPreload::Start({"Screens/Broken", "Screens/NotJson", "Screens/Nowhere"});
  StartupPreload::Wait();
  auto& resources = engine::Resources::instance();
  // The files are still on disk here, so these loads may read them again. What counts is that the
  // read-ahead left nothing behind that hides the error: damaged content raises, while a missing
  // picture gives an empty result from try_load.
  EXPECT_THROW(resources.load<engine::ui::Sprite>("Pictures/damaged"), std::exception);
  EXPECT_THROW(resources.load<engine::Prefab>("Screens/NotJson"), engine::PrefabError);
  EXPECT_FALSE(resources.try_load<engine::ui::Sprite>("Pictures/missing"));
  EXPECT_TRUE(resources.try_load<engine::Prefab>("Screens/Broken"));
}

}  // namespace
}  // namespace startup_test
