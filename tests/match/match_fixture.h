#pragma once
// The match pieces built into the test harness: a fresh session file, the components the
// game's prefabs name, a sound-effects player, and the pens catalogue under a PensController.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/common/AppServices.h"
#include "app/sound/SoundEffectsController.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "drawing/Registration.h"
#include "engine/core/core.h"
#include "engine/testing/harness_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "match/GameManager.h"
#include "match/MatchComponents.h"
#include "match/MatchMakingController.h"
#include "match/PensController.h"
#include "menu/topbar/TopBarController.h"
#include "tests/support/held_room.h"
#include "tests/support/temp_dir.h"

namespace match_test {

using Project::Common::Controllers::DataManager;
using namespace Project::Game::Scripts;

class MatchFixture : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto folder = test_support::own_temp_dir("match") / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Kavlo::Helpers::GameData::path = folder / "data.xml";
    DataManager::Forget();
    engine::ui::register_ui_components();
    drawing::RegisterComponents();
    Project::Common::Scripts::RegisterAppServiceComponents();
    RegisterMatchComponents();
    ResetMatchContext();
    scene = &h_.scene();
    // As the menu's, the sound player outlives the scenes.
    h_.scenes().persistent_scene().create_node("Sound Effects").add_component<Project::Common::Scripts::SoundEffectsController>();
    canvas = &scene->create_node("Canvas");
    canvas->add_component<engine::ui::RectTransform>();
    canvas->add_component<engine::ui::Canvas>();
    canvas->add_component<engine::ui::CanvasScaler>().reference_resolution = {1080, 1920};
  }
  void TearDown() override {
    ResetMatchContext();
    DataManager::Forget();
  }

  static void ResetMatchContext() { test_support::ResetMatchContext(); }

  // The top bar, as the menu's navigation shell keeps it under the game scene: every coin and
  // experience change of a match goes through it. A test that loads the menu has the menu's.
  void EnsureTopBar() {
    if (Kavlo::Controllers::TopBarController::Instance()) return;
    h_.scenes().persistent_scene().create_node("TopBar").add_component<Kavlo::Controllers::TopBarController>();
  }

  // The pens component with the shipped catalogue, as the game scene has it.
  PensController& Pens() {
    if (!pens) {
      engine::Node& node = scene->create_node("Pens");
      node.set_active(false);
      pens = &node.add_component<PensController>();
      pens->pensCatalog = engine::Resources::instance().load<engine::Prefab>(PensCatalog::kTemplate);
      node.set_active(true);
    }
    return *pens;
  }

  engine::Scene* scene = nullptr;
  engine::Node* canvas = nullptr;
  PensController* pens = nullptr;
};

}  // namespace match_test
