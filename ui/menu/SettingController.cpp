/*
 * Draws the switches from the session's local data, so the images follow the stored flags. Each
 * switch flips its flag, saves the session and redraws; the music one also tells the music player
 * that start() found. The links take their addresses from the client settings and log one that the
 * opener rejects as invalid.
 */
#include "ui/menu/SettingController.h"

#include <exception>
#include <stdexcept>

#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "platform/openers/opener_service.h"

namespace Kavlo::Controllers {

using Project::Common::Controllers::DataManager;
using Project::Common::Scripts::BackgroundMusicController;

std::string SettingController::VersionLine(const std::string& version) {
  std::string line = kVersionLine;
  // The 3 is the length of "{0}". Were the placeholder missing from kVersionLine, find would give
  // npos and replace would throw std::out_of_range.
  line.replace(line.find("{0}"), 3, version);
  return line;
}

void SettingController::start() {
  ShowSwitches();
  if (appVersion) appVersion->set_text(VersionLine(Settings::ClientSettings::Current().appVersion));
  // The survivor when a later scene's copy is still on its way out.
  for (BackgroundMusicController* music : engine().scene_manager().find_components<BackgroundMusicController>(true)) {
    if (!music->node().compare_tag(kMusicTag)) continue;
    // The first tagged player is a fallback; a later one replaces it only if it reports itself as
    // main. With none found the pointer stays null and the music switch just stores its flag.
    if (!_backgroundMusicController || music->isMain()) _backgroundMusicController = music;
  }
}

void SettingController::ShowSwitches() {
  const auto& local = DataManager::gameData().localData;
  if (musicImage) musicImage->sprite = local.isMusicOn ? enableMusic : disableMusic;
  if (soundImage) soundImage->sprite = local.isSoundOn ? enableSound : disableSound;
}

// A standard exception ends here, so the callers still redraw the switch after a failed save.
void SettingController::SaveSession() {
  try {
    DataManager::gameData().Save();
  } catch (const std::exception& e) {
    // The switch still holds for this run; the next save carries it.
    engine::Log::exception(e, "SettingController: saving the session");
  }
}

void SettingController::MusicController() {
  auto& local = DataManager::gameData().localData;
  local.isMusicOn = !local.isMusicOn;
  // Gets the new on state, not a mute state: true when music was just switched on.
  if (_backgroundMusicController) _backgroundMusicController->ToggleMute(local.isMusicOn);
  SaveSession();
  ShowSwitches();
}

void SettingController::SoundController() {
  auto& local = DataManager::gameData().localData;
  // Only the stored flag changes; no sound player is called from here.
  local.isSoundOn = !local.isSoundOn;
  SaveSession();
  ShowSwitches();
}

void SettingController::Open(const std::string& url) {
  // Only std::invalid_argument is handled; other exceptions reach the caller.
  try {
    Helpers::PlatformServices::Openers().open_url(url);
  } catch (const std::invalid_argument& e) {
    engine::Log::error(std::string("SettingController: the address in the settings cannot be opened: ") + e.what());
  }
}

void SettingController::Report() {
  try {
    Helpers::PlatformServices::Openers().send_mail(Settings::ClientSettings::Current().supportMail, kReportSubject,
                                                   kReportBody);
  } catch (const std::invalid_argument& e) {
    engine::Log::error(std::string("SettingController: the support address in the settings is no mail address: ") +
                       e.what());
  }
}

void SettingController::AboutUs() { Open(Settings::ClientSettings::Current().makerSiteUrl); }

// The path starts with a slash and is appended as it is, so the site address should come without
// one at its end.
void SettingController::Rules() { Open(Settings::ClientSettings::Current().makerSiteUrl + kRulesPath); }

void SettingController::reflect(engine::Reflection<SettingController>& r) {
  r.field("appVersion", &SettingController::appVersion)
      .field("musicImage", &SettingController::musicImage)
      .field("soundImage", &SettingController::soundImage)
      .field("enableMusic", &SettingController::enableMusic)
      .field("disableMusic", &SettingController::disableMusic)
      .field("enableSound", &SettingController::enableSound)
      .field("disableSound", &SettingController::disableSound)
      .method("MusicController", &SettingController::MusicController)
      .method("SoundController", &SettingController::SoundController)
      .method("Report", &SettingController::Report)
      .method("AboutUs", &SettingController::AboutUs)
      .method("Rules", &SettingController::Rules);
}

}  // namespace Kavlo::Controllers
