#include "app/FirstRunDemo.h"

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace client {

using Project::Common::Controllers::DataManager;

void FirstRunDemo::Say(const std::string& line) {
  if (report) report("first run: " + line);
}

void FirstRunDemo::Fail(const std::string& why) {
  Say("stopped: " + why);
  engine().quit();
}

void FirstRunDemo::Play() {
  if (MatchDemo* match = _match.get()) {
    match->Play();
    return;
  }
  const std::string scene = engine().scene_manager().active_scene_name();
  if (scene != _scene) {
    _scene = scene;
    _framesInScene = 0;
    Say("scene \"" + scene + "\"");
  }
  ++_framesInScene;
  const auto& user = DataManager::gameData().user;
  if (!_accountReported && scene == "welcome" && user.isguest && !user.token.value_or("").empty()) {
    _accountReported = true;
    Say("guest account created (token " + user.token->substr(0, 8) + "…, saved in " +
        Kavlo::Helpers::GameData::FilePath().filename().string() + ")");
  }
  if (scene == "menu") {
    Say("the menu is up; playing the first match");
    _match = &engine().scene_manager().persistent_scene().create_node("MatchDemo").add_component<MatchDemo>();
    _match->report = report;
    return;
  }
  if (_framesInScene > kStepFrames) Fail("scene \"" + scene + "\" did not move on within a minute");
}

}  // namespace client
