#pragma once
// The welcome scene: reads the session, starts game analytics with its remote configuration,
// and sends a returning player to the menu or makes a guest account for a new one while the
// tutorial scene loads held in the background.

#include <optional>
#include <string>

#include "engine/core/core.h"
#include "ui/navigation/SceneController.h"

class WelcomeController : public engine::Component {
 public:
  static constexpr const char* kMenuScene = "menu";
  static constexpr const char* kTooManyAccountsText =
      "به علت تلاش برای ساخت بیش از حد اکانت شما قادر به ساخت اکانت نیستید";
  static constexpr int kTooManyAccountsStatus = 400;
  static constexpr int kQuitDelaySeconds = 3;
  static constexpr const char* kScoringTypeKey = "scoring_type";

  // The tutorial's background load, held until the guest account exists.
  std::optional<UiNavigationManager::LoadSceneData> loadSceneData;

  void start() override;
  void update() override;
  void on_destroy() override;

  void LoginAsGuest();
  void QuitGame();
  void SendDesignEvent(const std::string& name);
  void LoadGameInBackground();
  // The analytics service has delivered its remote configuration.
  void OnRemoteConfigsUpdate();

  bool CanGoToGame() const { return _canGoToGame; }
  // A signed-in player who has done the tutorial; anyone else starts with a new guest and the tutorial.
  static bool IsReturningPlayer();

  static void reflect(engine::Reflection<WelcomeController>& r);

 private:
  engine::Routine QuitAfter(float seconds);
  static void ShowResourceBar(bool show);

  bool _canGoToGame = false;
  bool _barHidden = false;
  base::ListenerId _remoteConfigListener = 0;
};
