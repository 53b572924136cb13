#pragma once
// Opens the app stores from the game: an app's store page, the game's rating page in the
// build's store, the developer's page, and "don't ask me to rate again". The intents are
// handed to the phone's store app through the openers service; the buttons name the package
// or developer in the fields below and call the methods without arguments.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "platform/openers/opener_service.h"

namespace Kavlo::Controllers {

class MarketIntent : public engine::Component {
 public:
  static constexpr std::string_view BazaarPackage = "com.farsitel.bazaar";
  static constexpr std::string_view MyketPackage = "ir.mservices.market";

  std::string packageName;
  std::string developerName;

  // The intents themselves, by the build's market.
  static platform::openers::Intent OpenAppIntent(std::string_view PackageName);
  static platform::openers::Intent LikeIntent(std::string_view PackageName);
  static platform::openers::Intent DeveloperIntent(std::string_view DeveloperName);

  static void OpenAPP(std::string_view PackageName);
  static void Like(std::string_view PackageName);
  static void OpenDeveloperWeb(std::string_view DeveloperName);
  static void DontShowAgain();

  // Button bindings with the scene's names.
  void OpenThisApp() { OpenAPP(packageName); }
  void LikeThisApp() { Like(packageName); }
  void OpenThisDeveloper() { OpenDeveloperWeb(developerName); }
  void DontAskAgain() { DontShowAgain(); }

  static void reflect(engine::Reflection<MarketIntent>& r);

 private:
  static void Start(const platform::openers::Intent& intent);
};

}  // namespace Kavlo::Controllers
