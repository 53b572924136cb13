/*
 * Follows the active scene by name and acts once per call to Play, before the frame runs. A change
 * of scene restarts the frame count that the time limits use. In the tutorial it hands the input
 * to the drawing hand, and in the menu it creates a MatchDemo. From then on every call goes
 * straight to that component while it lives.
 */
#include "app/FirstRunDemo.h"

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/screen.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/PageController.h"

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
  // A missing token and an empty one both mean that there is no account yet, so the token is
  // dereferenced below only when it holds a value. The flag keeps this to one report.
  if (!_accountReported && scene == "welcome" && user.isguest && !user.token.value_or("").empty()) {
    _accountReported = true;
    Say("guest account created (token " + user.token->substr(0, 8) + "…, saved in " +
        Kavlo::Helpers::GameData::FilePath().filename().string() + ")");
  }
  if (scene == "tutorial" && !_tutorialPlayed) {
    engine::input::Input* input = engine::ui::Screen::current() ? &engine::ui::Screen::current()->input() : nullptr;
    if (!_tutorialHand.report) _tutorialHand.report = [this](const std::string& line) { Say(line); };
    // Play returns false once the hand has finished, whether it succeeded or gave up; Problem()
    // tells the two apart.
    if (input && !_tutorialHand.Play(*input)) {
      _tutorialPlayed = true;
      if (!_tutorialHand.Problem().empty()) return Fail("the tutorial: " + _tutorialHand.Problem());
      Say(std::to_string(_tutorialHand.Recognised()) + " tutorial drawings recognised");
    }
    return;
  }
  if (scene == "menu") {
    if (_tutorialPlayed) {
      // The tutorial asked the menu for its match-making page: the home screen opens it once
      // the game information is in, and the page joins by itself.
      auto* page = Project::Menu::Common::MenuController::MenuPages[Project::Menu::Common::MenuPage::MatchMaking];
      // The page may not exist yet or may still be hidden, so this looks again each frame, for up
      // to 3600 frames in the menu scene.
      if (!page || !page->node().active_in_hierarchy()) {
        if (_framesInScene > kStepFrames) Fail("the menu did not open the match-making page within a minute");
        return;
      }
    }
    Say(_tutorialPlayed ? "the menu is up on the first competition" : "the menu is up; playing a match");
    // The persistent scene keeps the player alive when the menu gives way to the game scene.
    _match = &engine().scene_manager().persistent_scene().create_node("MatchDemo").add_component<MatchDemo>();
    _match->report = report;
    // After the tutorial the page joins by itself, so a second sign-in and menu load must be
    // avoided. The flag has to be set before MatchDemo::start reads it.
    _match->signIn = !_tutorialPlayed;
    return;
  }
  if (_framesInScene > kStepFrames) Fail("scene \"" + scene + "\" did not move on within a minute");
}

}  // namespace client
