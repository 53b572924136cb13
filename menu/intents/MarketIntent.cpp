/*
 * Each public action runs the same path: a builder checks the name and forms an intent, and Start
 * logs it before handing it to the openers service. A name that fails the check throws on the way,
 * so no activity is started, and the action catches and logs the error instead of passing it to
 * the button. DontShowAgain stands apart and only changes the saved local data.
 */
#include "menu/intents/MarketIntent.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "ui/menu/MenuController.h"

namespace Kavlo::Controllers {

using platform::openers::app_intent;
using platform::openers::Intent;
using Project::Common::Controllers::DataManager;
using Project::Menu::Common::MenuController;

namespace {
// Package and developer names are plain identifiers; anything else would change the address.
std::string Checked(std::string_view name) {
  // The empty test is needed because all_of is true for an empty range. The cast matters because
  // isalnum is undefined for negative char values, such as the bytes of non-ASCII text.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
  if (!plain) throw std::invalid_argument("not a package or developer name: \"" + std::string(name) + "\"");
  return std::string(name);
}
}  // namespace

void MarketIntent::reflect(engine::Reflection<MarketIntent>& r) {
  // The bound names lead to the methods without arguments: "OpenAPP" runs OpenThisApp, which
  // passes the packageName field on to the static OpenAPP.
  r.field("packageName", &MarketIntent::packageName)
      .field("developerName", &MarketIntent::developerName)
      .method("OpenAPP", &MarketIntent::OpenThisApp)
      .method("Like", &MarketIntent::LikeThisApp)
      .method("OpenDeveloperWeb", &MarketIntent::OpenThisDeveloper)
      .method("DontShowAgain", &MarketIntent::DontAskAgain);
}

Intent MarketIntent::OpenAppIntent(std::string_view PackageName) {
  return app_intent("ACTION_VIEW", "bazaar://details?id=" + Checked(PackageName), BazaarPackage);
}

Intent MarketIntent::LikeIntent(std::string_view PackageName) {
  // Every market value other than myket takes the bazaar intent below.
  if (MenuController::market() == MenuController::Market::myket)
    return app_intent("ACTION_VIEW", "myket://comment?id=" + Checked(PackageName), MyketPackage);
  // The address is the same as in OpenAppIntent, so only the action tells a rating request from a
  // plain page view.
  return app_intent("ACTION_EDIT", "bazaar://details?id=" + Checked(PackageName), BazaarPackage);
}

Intent MarketIntent::DeveloperIntent(std::string_view DeveloperName) {
  return app_intent("ACTION_VIEW", "bazaar://collection?slug=by_author&aid=" + Checked(DeveloperName), BazaarPackage);
}

void MarketIntent::Start(const Intent& intent) {
  engine::Log::info("MarketIntent: " + intent.describe());
  Kavlo::Helpers::PlatformServices::Openers().start_activity(intent);
}

void MarketIntent::OpenAPP(std::string_view PackageName) {
  try {
    Start(OpenAppIntent(PackageName));
  } catch (const std::invalid_argument& e) {
    engine::Log::exception(e, "MarketIntent.OpenAPP");
  }
}

void MarketIntent::Like(std::string_view PackageName) {
  try {
    Start(LikeIntent(PackageName));
  } catch (const std::invalid_argument& e) {
    engine::Log::exception(e, "MarketIntent.Like");
  }
}

void MarketIntent::OpenDeveloperWeb(std::string_view DeveloperName) {
  try {
    Start(DeveloperIntent(DeveloperName));
  } catch (const std::invalid_argument& e) {
    engine::Log::exception(e, "MarketIntent.OpenDeveloperWeb");
  }
}

void MarketIntent::DontShowAgain() {
  auto& data = DataManager::gameData();
  // Changed before Save, so that the write includes it.
  data.localData.wantShowRatings = false;
  data.Save();
}

}  // namespace Kavlo::Controllers
