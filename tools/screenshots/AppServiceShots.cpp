// Shots of the app services' templates: the developer options, the phone's toast and the
// system banner the desktop draws for what the phone's system would show.
#include <memory>

#include "app/services/AppServiceComponents.h"
#include "app/services/DesktopShell.h"
#include "app/services/DeveloperOptions.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/prefab.h"
#include "engine/testing/ui_nodes.h"
#include "tools/screenshots/Shots.h"
#include "ui/dialogs/MessageController.h"

namespace screenshots {
namespace {

using Kavlo::Helpers::PlatformServices;
using Project::Common::Controllers::DataManager;

// The shell that draws the system's banners; it goes before the harness it draws into.
struct ShellScope {
  explicit ShellScope(engine::Engine& engine) {
    PlatformServices::UseOpeners(std::make_unique<platform::openers::DesktopOpeners>(std::nullopt));
    shell = std::make_unique<DesktopShell>(engine);
  }
  ~ShellScope() {
    shell.reset();
    PlatformServices::UseOpeners(nullptr);
  }
  std::unique_ptr<DesktopShell> shell;
};

void open_developer_options(ShotContext& c) {
  RegisterAppServiceComponents();
  auto& session = DataManager::gameData();
  session.localData.DjangoServerAddress = "https://api.tramzo.example";
  session.localData.NodeJsServerAddress = "wss://rooms.tramzo.example";
  engine::Node& canvas = engine::testing::add_canvas(c.h.scene(), "Canvas");
  engine::instantiate_prefab("Common/DeveloperOptions", &canvas).get_component<DeveloperOptions>()->developerMode =
      true;
  c.h.step_frames(1);
  c.h.tap("Canvas/DeveloperOptions/DevButton");
  c.h.step_frames(30);
}

}  // namespace

std::vector<Shot> app_service_shots() {
  return {
      {"developer-options", "the testers' panel of server addresses and remote values", open_developer_options},
      {"toast", "a toast over a screen",
       [](ShotContext& c) {
         open_developer_options(c);
         Kavlo::Controllers::MessageController::ShowToast("اتصال به سرور برقرار شد", 2);
         c.h.step_frames(20);
       }},
      {"system-banner", "the banner the desktop draws for a mail the phone's system would open",
       [](ShotContext& c) {
         ShellScope shell(c.h.engine());
         open_developer_options(c);
         PlatformServices::Openers().send_mail("support@tramzo.example", "Tramzo", "");
         c.h.step_frames(20);
       }},
  };
}

}  // namespace screenshots
