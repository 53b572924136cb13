#pragma once
// The settings dialog: the music and sound switches (kept in the session), the version line and
// the links to report a problem, to the maker's site and to the rules.
#include <memory>
#include <string>

#include "app/sound/BackgroundMusicController.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Kavlo::Controllers {

class SettingController : public engine::Component {
 public:
  static constexpr const char* kVersionLine = "V{0} :ﻪﻣﺎﻧﺮﺑ ﻪﺨﺴﻧ";
  static constexpr const char* kMusicTag = "background_music";
  static constexpr const char* kReportSubject = "گزارش خطا";
  static constexpr const char* kReportBody = "لطفا مشکل پیش آمده را توضیح دهید.";
  static constexpr const char* kRulesPath = "/tramzo/rules";

  engine::ui::Text* appVersion = nullptr;
  engine::ui::Image* musicImage = nullptr;
  engine::ui::Image* soundImage = nullptr;
  std::shared_ptr<const engine::ui::Sprite> enableMusic, disableMusic, enableSound, disableSound;

  void start() override;

  void MusicController();
  void SoundController();
  void Report();
  void AboutUs();
  void Rules();

  // "V1.0.0 :…" for version "1.0.0".
  static std::string VersionLine(const std::string& version);

  static void reflect(engine::Reflection<SettingController>& r);

 private:
  void ShowSwitches();
  static void SaveSession();
  static void Open(const std::string& url);

  Project::Common::Scripts::BackgroundMusicController* _backgroundMusicController = nullptr;
};

}  // namespace Kavlo::Controllers
