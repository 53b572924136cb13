/*
 * Moves the player on from the welcome scene. start() hooks up remote configuration, then either
 * loads the menu for a returning player or begins two things side by side: a tutorial load with
 * its activation held, and a request for a guest account. update() joins the two and lets the
 * tutorial in once _canGoToGame is set and the load is ready. Remote configuration arrives
 * separately through a listener and writes the scoring method into the session data held by
 * DataManager.
 */
#include "app/startup/WelcomeController.h"

#include <charconv>
#include <cstdint>
#include <exception>

#include "backend/api/ServerApi.h"
#include "backend/controllers/DeveloperMode.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "drawing/tutorial/TutorialController.h"
#include "engine/core/log.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"

using Kavlo::Helpers::AnalyticsHelper;
using Kavlo::Helpers::PlatformServices;
using Kavlo::Settings::ClientSettings;
using MorvaneEssentials::LoadingController;
using Project::Common::Controllers::DataManager;
using UiNavigationManager::NavigationManager;

namespace {

// The remote value as a whole number; nothing for "1.5", "fast" or an empty text.
std::optional<std::int32_t> WholeNumber(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that cannot belong to the number: "1.5" gives 1 with
  // end at the dot, so the end test rejects it. A number too large for 32 bits comes back through
  // error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void WelcomeController::start() {
  auto& analytics = PlatformServices::Analytics();
  // Connected before initialize(), so an update raised during that call still reaches this screen.
  _remoteConfigListener = analytics.remote_configs_updated.connect([this] { OnRemoteConfigsUpdate(); }, this);
  DataManager::gameData();  // the session is read before analytics starts
  analytics.initialize();

  const auto& tokens = ClientSettings::Current().attributionTokens;
  if (IsReturningPlayer()) {
    AnalyticsHelper::SendUserBehavior("Welcome:Enter", std::nullopt);
    NavigationManager::LoadScene(kMenuScene, engine::LoadMode::Single);
    analytics.attribution_event(tokens.returningStart);
    return;
  }
  // A player who left during the tutorial starts over with a new guest account.
  AnalyticsHelper::DesignEvent("Welcome:EnteredFirstTime");
  analytics.attribution_event(tokens.firstStart);
  // The load and the account request overlap, so the player waits for the slower of the two and
  // not for their sum.
  LoadGameInBackground();
  LoginAsGuest();
}

bool WelcomeController::IsReturningPlayer() {
  const auto& data = DataManager::gameData();
  // Both conditions must hold: a token without a finished tutorial still counts as new. A missing
  // token is treated like an empty one.
  return !data.user.token.value_or("").empty() && data.localData.tutorialIsCompleted;
}

void WelcomeController::on_destroy() {
  // The listener captured a raw this, so it must be disconnected before the object is gone.
  PlatformServices::Analytics().remote_configs_updated.disconnect_owner(this);
  if (_barHidden) {
    const UiNavigationManager::NavigationItem* top = NavigationManager::NavigationItems.Peek();
    ShowResourceBar(!top || top->showResourceBar);
  }
}

void WelcomeController::LoadGameInBackground() {
  AnalyticsHelper::DesignEvent("Welcome:LoginAsGuest:LoadTutorial");
  auto load = Project::Tutorial::TutorialController::LoadTutorialScene();
  // Without this hold the tutorial could open before the guest account exists.
  load.AsyncOperation->set_allow_activation(false);
  loadSceneData = std::move(load);
}

void WelcomeController::LoginAsGuest() {
  AnalyticsHelper::DesignEvent("Welcome:LoginAsGuest:Tried");
  LoadingController::Show();
  // The callbacks may run after this screen is gone, so they capture a weak handle and test it
  // before touching the screen.
  engine::Weak<WelcomeController> self(this);
  try {
    Kavlo::Api::ServerApi::CreateAccount(
        this,
        [self](std::int64_t, Kavlo::Models::UserModel user) {
          // The session is updated without looking at the screen first; only the flag for update()
          // needs a living WelcomeController.
          auto& data = DataManager::gameData();
          data.user.token = user.token;
          data.user.isguest = true;
          data.Save();
          AnalyticsHelper::DesignEvent("Welcome:LoginAsGuest:Successful");
          AnalyticsHelper::DesignEvent("Welcome:Completed");
          AnalyticsHelper::SendUserBehavior("Welcome:LoginAsGuest", std::nullopt);
          // The overlay stays up until the tutorial replaces this screen.
          if (WelcomeController* welcome = self.get()) welcome->_canGoToGame = true;
        },
        [self](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel>) {
          WelcomeController* welcome = self.get();
          if (!welcome) return;
          // On this status the loading overlay stays up and the game quits after the same 3
          // seconds the toast is given. Other codes lead to the retry dialog below.
          if (code == kTooManyAccountsStatus) {
            Kavlo::Controllers::MessageController::ShowToast(kTooManyAccountsText, kQuitDelaySeconds);
            welcome->start_routine(welcome->QuitAfter(kQuitDelaySeconds));
            return;
          }
          LoadingController::Hide();
          // A retry repeats only the account request; the tutorial load begun in start() stays
          // held and is used when an account arrives.
          Kavlo::Controllers::MessageController::ShowCheckInternetConnection([self] {
            if (WelcomeController* again = self.get()) again->LoginAsGuest();
          });
          engine::Log::error("Retrofit Error on create random user:" + error + " " + std::to_string(code));
        });
  } catch (const std::exception& e) {
    LoadingController::Hide();
    engine::Log::exception(e, "WelcomeController.LoginAsGuest");
  }
}

engine::Routine WelcomeController::QuitAfter(float seconds) {
  co_await engine::wait_seconds(seconds);
  QuitGame();
}

void WelcomeController::QuitGame() { engine().quit(); }

void WelcomeController::SendDesignEvent(const std::string& name) { AnalyticsHelper::DesignEvent(name); }

void WelcomeController::ShowResourceBar(bool show) {
  NavigationManager* manager = NavigationManager::Instance();
  if (manager && manager->resourceBar) manager->resourceBar->set_active(show);
}

void WelcomeController::update() {
  if (!_barHidden) {
    // Coins and levels mean nothing before there is an account. The navigation has shown
    // the bar for this scene's entry by now; the next scene gets it back as its entry wants.
    _barHidden = true;
    ShowResourceBar(false);
  }
  // The account callback sets the flag and LoadGameInBackground() fills the optional. Both exits
  // below empty the optional, so later frames stop here and the hand-over happens once.
  if (!_canGoToGame || !loadSceneData) return;
  const auto& operation = loadSceneData->AsyncOperation;
  if (operation->failed()) {
    // No dead end when the tutorial cannot load: the account exists, so the menu can open.
    engine::Log::error("WelcomeController: the tutorial did not load (" + operation->error() + "); opening the menu");
    // operation refers into loadSceneData, so its error text has to be read before this reset.
    loadSceneData.reset();
    LoadingController::Hide();
    NavigationManager::LoadScene(kMenuScene, engine::LoadMode::Single);
    return;
  }
  if (operation->progress() < UiNavigationManager::kHeldLoadReadyProgress) return;
  operation->set_allow_activation(true);
  // The scene controller comes out of loadSceneData, so the stack gets it before the reset.
  NavigationManager::AddToStack(loadSceneData->SceneController.get());
  loadSceneData.reset();
}

void WelcomeController::OnRemoteConfigsUpdate() {
  auto& data = DataManager::gameData();
  engine::Log::info(std::string("OnRemoteConfigsUpdate. readFromRemoteConfig: ") +
                    (data.localData.readFromRemoteConfig ? "true" : "false"));
  // Values typed in the developer options stay.
  if (Kavlo::Controllers::DeveloperMode::IsOn() && !data.localData.readFromRemoteConfig) return;
  AnalyticsHelper::DesignEvent("Welcome:RemoteConfigReceived");
  const std::string value = PlatformServices::Analytics().remote_config_value(kScoringTypeKey, "0");
  const auto scoring = WholeNumber(value);
  if (!scoring) {
    engine::Log::warning("OnRemoteConfigsUpdate: scoring_type \"" + value + "\" is not a whole number; not applied");
    return;
  }
  // The session file is written (and flushed to disk) only when the method changed.
  if (data.remoteConfigs.scoringMethod != *scoring) {
    data.remoteConfigs.scoringMethod = *scoring;
    data.Save();
  }
  engine::Log::info("OnRemoteConfigsUpdate. scoring_method: " + std::to_string(*scoring));
}

void WelcomeController::reflect(engine::Reflection<WelcomeController>& r) {
  r.method("LoginAsGuest", &WelcomeController::LoginAsGuest)
      .method("QuitGame", &WelcomeController::QuitGame)
      .method("LoadGameInBackground", &WelcomeController::LoadGameInBackground);
}
