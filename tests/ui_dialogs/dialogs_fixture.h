#pragma once
// The navigation tests' shell scene with a home page that has something to point at, the
// dialog components registered, analytics into memory and the device preferences cleared of
// the keys a test uses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/helpers/PlatformServices.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_components.h"
#include "platform/analytics/emulated_analytics.h"
#include "tests/ui_navigation/navigation_fixture.h"
#include "ui/dialogs/MessageController.h"

namespace dialogs_test {

using Kavlo::Controllers::ButtonDetails;
using Kavlo::Controllers::DialogShowType;
using Kavlo::Controllers::MessageController;


class DialogsTest : public navigation_test::NavigationTest {
 protected:
  using PlatformServices = Kavlo::Helpers::PlatformServices;

  void SetUp() override {
    NavigationTest::SetUp();
    engine::ui::register_ui_components();
    Kavlo::Controllers::RegisterMessageComponents();
    MessageController::ClearQueue();
    auto analytics = std::make_unique<platform::analytics::EmulatedAnalytics>(sink_, PlatformServices::UtcNow);
    analytics->initialize();
    PlatformServices::UseAnalytics(std::move(analytics));
  }

  void TearDown() override {
    MessageController::ClearQueue();
    PlatformServices::UseAnalytics(nullptr);
    NavigationTest::TearDown();
  }

  // The shell with a home page whose buttons sit at the given rectangles ([x, y, w, h] from the
  // top left, y down), named "Target0", "Target1", …
  void load_shell(const std::vector<std::string>& targetRects = {"[390, 900, 300, 120]"}) {
    std::string targets;
    for (std::size_t i = 0; i < targetRects.size(); ++i)
      targets += std::string(i ? "," : "") + R"({"name": "Target)" + std::to_string(i) + R"(", "rect": )" +
                 targetRects[i] + R"(, "components": [{"type": "Panel", "fields": {"color": "#ffb547"}}, {"type": "Button"}]})";
    const std::string home = R"({"name": "Home", "active": false, "stretch": [], "components": [
        {"type": "Panel", "fields": {"color": "#8a63ff", "gradient": true, "gradient_to": "#4527b8", "corner_radius": 0}},
        {"type": "CanvasGroup"}, {"type": "PageController"}],
      "children": [)" + targets + "]}";
    register_scene("menu", navigation_test::shell_scene("Shell", {home}, "Home"));
    h_.load_scene("menu");
  }

  // The dialogs container (it moves with the persistent navigation manager), and an alert's
  // dialog node in it.
  std::string dialogsPath() { return navigation_test::NavigationManager::DialogsContainer()->path(); }
  std::string alertPath() { return dialogsPath() + "/MessageDialog/MessageController"; }

  bool exists(const std::string& path) {
    try {
      h_.node(path);
      return true;
    } catch (const engine::testing::HarnessError&) {
      return false;
    }
  }

  // The open or waiting alert dialogs, oldest first.
  std::vector<MessageController*> alerts() {
    std::vector<MessageController*> out;
    for (engine::Node* copy : h_.node(dialogsPath()).children())
      if (copy->child_count() > 0 && !copy->is_destroying())
        if (auto* dialog = copy->child(0).get_component<MessageController>()) out.push_back(dialog);
    return out;
  }

  // A finger's tap at the centre of `node` as it is on the screen.
  void tap(engine::Node& node) {
    const engine::render::RectF r = node.get_component<engine::ui::RectTransform>()->screen_rect();
    h_.tap(engine::Vec2{r.x + r.w / 2, r.y + r.h / 2});
  }

  std::vector<std::string> design_events() const {
    std::vector<std::string> names;
    for (const auto& r : sink_->of("game", "design")) names.push_back(*r.text("event_id"));
    return names;
  }

  engine::LogCapture log_;
  std::shared_ptr<platform::analytics::MemorySink> sink_ = std::make_shared<platform::analytics::MemorySink>();
};

}  // namespace dialogs_test
