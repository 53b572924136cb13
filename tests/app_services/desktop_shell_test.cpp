/*
 * Checks what the desktop shell shows in place of the phone: a handed-over intent as a banner and
 * a log line, and a toast that has no scene to appear in as a log line alone.
 */
#include "app/services/DesktopShell.h"

#include "tests/app_services/app_services_fixture.h"
#include "ui/dialogs/MessageController.h"

namespace app_services_test {
namespace {

class DesktopShellTest : public AppServicesTest {
 protected:
  void TearDown() override {
    AppServicesTest::TearDown();
    // The base fixture does not reset the openers, which would otherwise stay installed for the
    // next test. The shell is already gone by then.
    PlatformServices::UseOpeners(nullptr);
  }
};

TEST_F(DesktopShellTest, AnIntentIsLoggedAndShownAsThePhoneWouldHandItOver) {
  // The shell is taken down and made again so that the new one starts with these openers in place.
  shell_.reset();
  PlatformServices::UseOpeners(std::make_unique<platform::openers::DesktopOpeners>(std::nullopt));
  shell_ = std::make_unique<DesktopShell>(h.engine());
  h.scene();
  PlatformServices::Openers().send_mail("support@tramzo.example", "Tramzo", "");
  h.step_frames(1);
  const std::string handed =
      "android.intent.action.SENDTO mailto:support@tramzo.example?subject=Tramzo "
      "android.intent.extra.SUBJECT=\"Tramzo\" android.intent.extra.TEXT=\"\"";
  EXPECT_EQ(h.text("DesktopBanner/Panel/Text"), handed);
  EXPECT_TRUE(log_.contains("intent: " + handed));
  // Just past the banner's time; looking up a node that is gone throws.
  h.step_seconds(DesktopShell::BannerSeconds + 0.1);
  EXPECT_THROW(h.node("DesktopBanner"), engine::testing::HarnessError);
}

TEST_F(DesktopShellTest, AToastWithoutAnyScreenGoesToTheLogOnly) {
  Kavlo::Controllers::MessageController::ShowToast("بدون صحنه", 2);
  EXPECT_TRUE(log_.contains("Toast (2 s): بدون صحنه"));
  EXPECT_EQ(log_.count(engine::LogLevel::Exception), 0);
}

}  // namespace
}  // namespace app_services_test
