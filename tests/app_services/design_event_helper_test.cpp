/*
 * Sends design events by tapping a button and by calling the analytics helper directly, then reads
 * them back from the fixture's memory sink in the order they were sent.
 */
#include "backend/helpers/DesignEventHelper.h"

#include "backend/helpers/AnalyticsHelper.h"

#include "engine/testing/ui_nodes.h"
#include "engine/ui/widgets.h"
#include "tests/app_services/app_services_fixture.h"

namespace app_services_test {
namespace {

using DesignEvents = AppServicesTest;

TEST_F(DesignEvents, ATapOnTheButtonSendsClickWithItsIdentifier) {
  engine::Node& canvas = engine::testing::add_canvas(h.scene(), "Canvas");
  engine::Node& button = engine::testing::add_box(canvas, "Shop", {540, 960}, {300, 120});
  button.add_component<engine::ui::Button>();
  button.add_component<Kavlo::Helpers::DesignEventHelper>().designEventID = "ShopButton";
  h.step_frames(1);
  h.tap("Canvas/Shop");
  // A second tap must give a second event; equal events are not merged.
  h.tap("Canvas/Shop");
  EXPECT_EQ(design_events(), (std::vector<std::string>{"Click:ShopButton", "Click:ShopButton"}));
}

TEST_F(DesignEvents, ANameOffTheRuleIsSentAndWarnedAbout) {
  Kavlo::Helpers::AnalyticsHelper::DesignEvent("Nowhere:Clicked");
  Kavlo::Helpers::AnalyticsHelper::DesignEvent("Game:Info:TotalSendPointCount", 12);
  EXPECT_EQ(design_events(), (std::vector<std::string>{"Nowhere:Clicked", "Game:Info:TotalSendPointCount"}));
  // One warning for two events: the first name breaks the rule and the second keeps it, but both
  // are sent.
  EXPECT_EQ(log_.count(engine::LogLevel::Warning, "breaks the naming rule"), 1);
  // The whole number 12 arrives as the text "12.0".
  EXPECT_EQ(*sink_->of("game", "design")[1].text("value"), "12.0");
}

}  // namespace
}  // namespace app_services_test
