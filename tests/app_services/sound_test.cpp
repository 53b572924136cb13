// The persistent background music and the sound effects, on the harness with the real session
// file and the real clips made from the sound recipes.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/common/AppServices.h"
#include "app/sound/BackgroundMusicController.h"
#include "app/sound/SoundEffectsController.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/testing/harness_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::LoadMode;
using engine::audio::AudioClip;
using Project::Common::Controllers::DataManager;
using Project::Common::Scripts::BackgroundMusicController;
using Project::Common::Scripts::NessessoryObject;
using Project::Common::Scripts::SoundEffectsController;

std::shared_ptr<const AudioClip> clip(const char* path) { return engine::Resources::instance().load<AudioClip>(path); }

class Sound : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto folder = test_support::temp_dir() / "app_services" / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Kavlo::Helpers::GameData::path = folder / "data.xml";
    DataManager::Forget();
    Project::Common::Scripts::RegisterAppServiceComponents();
    // Scenes that each carry their own music controller, named as the scenes name their copies.
    const std::pair<const char*, const char*> scenes[] = {
        {"menu", "Sounds/Music/menu"}, {"shop", "Sounds/Music/menu"}, {"game", "Sounds/Music/game"}};
    for (const auto& scene : scenes) {
      const char* music = scene.second;
      h_.scenes().register_scene(scene.first, [music](engine::Scene& s) {
        s.create_node("Background Music").add_component<BackgroundMusicController>().musicData.audioClip =
            clip(music);
        s.create_node("Sound Effects").add_component<SoundEffectsController>();
      });
    }
  }
  void TearDown() override { DataManager::Forget(); }

  BackgroundMusicController& music() { return NessessoryObject::GetInstance<BackgroundMusicController>(); }
  engine::audio::AudioPlayer& player() { return *music()._audioSource; }
};

TEST_F(Sound, TheMusicFollowsTheSceneAndTheSameClipKeepsPlayingWithoutARestart) {
  h_.load_scene("menu");
  BackgroundMusicController* survivor = &music();
  EXPECT_EQ(survivor->node().name(), "Background Music - main");
  EXPECT_EQ(&survivor->node().scene(), &h_.scenes().persistent_scene());
  EXPECT_EQ(player().clip, clip("Sounds/Music/menu"));
  ASSERT_TRUE(player().is_playing());
  const double started = player().playing_since();
  h_.step_seconds(2);

  // A single load of a scene with the same music: the survivor stays, the copy goes, no restart.
  h_.load_scene("shop");
  h_.step_frames();
  EXPECT_EQ(&music(), survivor);
  EXPECT_EQ(h_.scenes().find_components<BackgroundMusicController>().size(), 1u);
  EXPECT_TRUE(player().is_playing());
  EXPECT_EQ(player().playing_since(), started);

  // A match laid over it brings its own music from the start; closing it brings the menu's back.
  h_.scenes().load_async("game", LoadMode::Additive);
  h_.step_frames(2);
  EXPECT_EQ(player().clip, clip("Sounds/Music/game"));
  EXPECT_GT(player().playing_since(), started);
  h_.scenes().unload_async("game");
  h_.step_frames(2);
  EXPECT_EQ(player().clip, clip("Sounds/Music/menu"));
  EXPECT_TRUE(player().is_playing());
  EXPECT_EQ(music().traceableData().size(), 2u);  // menu, shop: the match's data went with it

  // Replacing everything with the match keeps the one player and switches its clip.
  h_.load_scene("game");
  h_.step_frames();
  EXPECT_EQ(&music(), survivor);
  EXPECT_EQ(player().clip, clip("Sounds/Music/game"));
}

TEST_F(Sound, TheMusicSwitchMutesAndTheStoredSwitchHoldsAtStart) {
  DataManager::gameData().localData.isMusicOn = false;
  h_.load_scene("menu");
  EXPECT_TRUE(player().mute());
  music().ToggleMute(true);
  EXPECT_FALSE(player().mute());
  EXPECT_TRUE(player().is_playing());
  BackgroundMusicController::MusicStop();
  EXPECT_FALSE(player().is_playing());
}

TEST_F(Sound, PlayOneShotIsSilentWithSoundOffWhilePlayStillPlays) {
  h_.load_scene("menu");
  const auto click = clip("Sounds/Effects/coin_collect");
  DataManager::gameData().localData.isSoundOn = false;
  SoundEffectsController::PlayOneShot(click);
  SoundEffectsController::PlayOneShot(click, 0.5f, true);
  EXPECT_EQ(h_.audio().one_shots_played(), 0);
  EXPECT_EQ(SoundEffectsController::instance()->player()->pitch, 1.f);  // not even the pitch moved

  engine::audio::AudioPlayer* own = SoundEffectsController::Play(clip("Sounds/Effects/win"), 0.8f, false);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->is_playing());
  EXPECT_EQ(own->node().name(), "audio_source");
  EXPECT_FLOAT_EQ(own->volume, 0.8f);
  h_.step_seconds(clip("Sounds/Effects/win")->duration() + 0.1);
  EXPECT_EQ(h_.scenes().find_node("audio_source"), nullptr);  // gone once it stopped

  DataManager::gameData().localData.isSoundOn = true;
  SoundEffectsController::PlayOneShot(click, 0.5f, true);
  const float pitch = SoundEffectsController::instance()->player()->pitch;
  EXPECT_GE(pitch, SoundEffectsController::kLowestPitch);
  EXPECT_LE(pitch, SoundEffectsController::kHighestPitch);
  SoundEffectsController::PlayOneShot(click);
  EXPECT_EQ(SoundEffectsController::instance()->player()->pitch, pitch);  // the pitch stays
  EXPECT_EQ(h_.audio().one_shots_played(), 2);
}

TEST_F(Sound, ALoopedSoundOfItsOwnPlaysUntilStopped) {
  h_.load_scene("menu");
  engine::audio::AudioPlayer* drawing = SoundEffectsController::Play(clip("Sounds/Effects/drawing_loop"), 1, true);
  h_.step_seconds(3);
  ASSERT_NE(h_.scenes().find_node("audio_source"), nullptr);
  EXPECT_TRUE(drawing->is_playing());
  drawing->stop();
  h_.step_frames(2);
  EXPECT_EQ(h_.scenes().find_node("audio_source"), nullptr);
}

// A persistent component that starts up only when told to.
class Probe : public NessessoryObject {
 public:
  static inline bool startUp = false;
  void awake() override {
    if (startUp) StartUp(nullptr);
  }
};

TEST_F(Sound, ACopyFindingOthersOfItsNameButNoSurvivorFails) {
  Probe::startUp = false;
  h_.scene().create_node("Probe").add_component<Probe>();  // never started up: no survivor
  Probe::startUp = true;
  engine::LogCapture log;
  h_.scene().create_node("Probe").add_component<Probe>();
  EXPECT_EQ(log.count(engine::LogLevel::Error, NessessoryObject::kFirstInstanceNotFound), 1);
  EXPECT_EQ(NessessoryObject::FindInstance<Probe>(), nullptr);
}

}  // namespace
