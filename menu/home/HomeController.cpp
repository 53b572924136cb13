#include "menu/home/HomeController.h"

#include "backend/helpers/PreferenceKeys.h"
#include "backend/session/DataManager.h"

namespace Kavlo::Controllers {

using Helpers::PreferenceKeys;

namespace {
// Hint states are written as numbers; read one whichever way it was stored.
float HintState(const engine::Preferences& store, std::string_view key) {
  const float asFloat = store.get_float(key, -1);
  return asFloat >= 0 ? asFloat : static_cast<float>(store.get_int(key, 0));
}
}  // namespace

std::string_view HomeController::NextTutorialKey(const engine::Preferences& store, int numberOfStartedGames) {
  auto is = [&store](std::string_view key, float state) { return HintState(store, key) == state; };
  if (numberOfStartedGames >= 3 && is(PreferenceKeys::Ranking, PreferenceKeys::HintNotShown))
    return PreferenceKeys::Ranking;
  if (is(PreferenceKeys::FreeCoin, PreferenceKeys::HintNotShown) &&
      is(PreferenceKeys::Ranking, PreferenceKeys::HintTapped))
    return PreferenceKeys::FreeCoin;
  if (is(PreferenceKeys::ChangeName, PreferenceKeys::HintNotShown) &&
      is(PreferenceKeys::FreeCoin, PreferenceKeys::HintTapped))
    return PreferenceKeys::ChangeName;
  if (is(PreferenceKeys::ChangeAvatar, PreferenceKeys::HintNotShown) &&
      is(PreferenceKeys::ChangeName, PreferenceKeys::HintTapped))
    return PreferenceKeys::ChangeAvatar;
  return {};
}

void HomeController::showTutorial() {
  offeredTutorial = std::string(
      NextTutorialKey(engine::Preferences::device(),
                      Project::Common::Controllers::DataManager::gameData().localData.NumberOfStartedGames));
}

}  // namespace Kavlo::Controllers
