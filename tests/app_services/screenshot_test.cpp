// Pictures of the app services' templates as a player or tester sees them (see
// tests/support/screenshots.h): the developer options, a toast over them, and the banner the
// desktop draws for what the phone's system would show.
#include "app/services/DeveloperOptions.h"
#include "engine/core/prefab.h"
#include "engine/testing/ui_nodes.h"
#include "tests/app_services/app_services_fixture.h"
#include "tests/support/screenshots.h"
#include "ui/dialogs/MessageController.h"

namespace app_services_test {
namespace {

using test_support::brightness;

class AppServiceScreenshots : public AppServicesTest {
 protected:
  void TearDown() override {
    AppServicesTest::TearDown();
    PlatformServices::UseOpeners(nullptr);
  }

  void open_developer_options() {
    auto& session = DataManager::gameData();
    session.localData.DjangoServerAddress = "https://api.tramzo.example";
    session.localData.NodeJsServerAddress = "wss://rooms.tramzo.example";
    engine::Node& canvas = engine::testing::add_canvas(h.scene(), "Canvas");
    engine::instantiate_prefab("Common/DeveloperOptions", &canvas).get_component<DeveloperOptions>()->developerMode =
        true;
    h.step_frames(1);
    h.tap("Canvas/DeveloperOptions/DevButton");
    h.step_frames(30);
  }
  engine::Color save(const std::string& name, engine::Vec2 probe) {
    h.screenshot(test_support::screenshot_folder("app_services") / (name + ".png"));
    return test_support::pixel_at(h, probe);
  }
};

TEST_F(AppServiceScreenshots, TheDeveloperOptionsPanel) {
  open_developer_options();
  const engine::Vec2 submit = h.centre("Canvas/DeveloperOptions/Panel/Submit");
  EXPECT_GT(brightness(save("app_developer_options", submit - engine::Vec2{0, 60})), 0.95f);  // the white card
  const engine::Color pill = test_support::pixel_at(h, submit - engine::Vec2{300, 0});
  EXPECT_GT(pill.b, pill.g + 0.2f);  // the violet Submit pill
  EXPECT_EQ(h.text("Canvas/DeveloperOptions/Panel/DjangoAddress/Text"), "https://api.tramzo.example");
}

TEST_F(AppServiceScreenshots, AToastOverAScreen) {
  open_developer_options();
  Kavlo::Controllers::MessageController::ShowToast("اتصال به سرور برقرار شد", 2);
  h.step_frames(20);
  EXPECT_LT(brightness(save("app_toast", h.centre("Toast/Panel") - engine::Vec2{320, 0})), 0.3f);  // the dark pill
}

TEST_F(AppServiceScreenshots, TheBannerOfAnIntentTheSystemWouldOpen) {
  shell_.reset();
  PlatformServices::UseOpeners(std::make_unique<platform::openers::DesktopOpeners>(std::nullopt));
  shell_ = std::make_unique<DesktopShell>(h.engine());
  open_developer_options();
  PlatformServices::Openers().send_mail("support@tramzo.example", "Tramzo", "");
  h.step_frames(20);
  // The light banner's margin, left of its text.
  EXPECT_GT(brightness(save("app_system_banner", h.centre("DesktopBanner/Panel") - engine::Vec2{490, 0})), 0.9f);
}

}  // namespace
}  // namespace app_services_test
