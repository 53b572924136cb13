// Tooltips: where the bubble and its arrow end up, how each kind closes, and the tutorial
// marks in the preference store.
#include <cmath>

#include "engine/core/tween.h"
#include "tests/ui_dialogs/dialogs_fixture.h"
#include "ui/dialogs/ToolTipHandler.h"

namespace dialogs_test {
namespace {

class ToolTip : public DialogsTest {
 protected:
  engine::Node& show(bool closable, bool topPosition = true, bool tutorial = false, const std::string& key = "",
                     Kavlo::Models::Function onClose = {}) {
    engine::Node& home = h_.node("Shell/Pages/Home");
    engine::Node& tip =
        MessageController::ShowToolTip(pageAt("Shell/Pages/Home"), "اینجا رو بزن تا شروع کنی", h_.node("Shell/Pages/Home/Target0"),
                                       home, closable, std::move(onClose), tutorial,
                                       key.empty() ? std::nullopt : std::optional<std::string>(key), topPosition);
    h_.step_frames(3);
    h_.step_seconds(0.6);
    return tip;
  }
  // A point of the tooltip in the shell canvas's space (origin at its centre, y up).
  engine::Vec2 inCanvas(engine::Node& node) {
    return h_.node("Shell").transform().inverse_transform_point(node.transform().position());
  }
};

struct PlacementCase {
  const char* name;
  const char* target;  // [x, y, w, h] from the top left
  bool topPosition;
  float x, y, arrowX;
  bool below;
};

// Canvas 1080 × 1920, bubble 620 × 160; the target's centre (px, py) in the canvas's space.
const PlacementCase kPlacements[] = {
    {"Middle", "[390, 900, 300, 120]", true, 0, 0 + 80 + 60 + 40, 0, false},
    {"RightEdge", "[900, 900, 160, 120]", true, 540 - 310 - 50, 180, 440, false},
    {"LeftEdge", "[20, 900, 160, 120]", true, 310 - 540 + 50, 180, -440, false},
    {"NearTheTop", "[390, 150, 300, 120]", true, 0, 750 - 80 - 60, 0, true},
    {"AskedBelow", "[390, 900, 300, 120]", false, 0, -80 - 60, 0, true},
};

class ToolTipPlacement : public ToolTip, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ToolTipPlacement, KeepsFiftyUnitsFromTheSidesAndFlipsBelowWhenTheTopIsNear) {
  const PlacementCase& c = GetParam();
  load_shell({c.target});
  engine::Node& tip = show(false, c.topPosition);
  const engine::Vec2 bubble = inCanvas(tip.child(0));
  const engine::Vec2 arrowHolder = inCanvas(tip.child(1));
  EXPECT_NEAR(bubble.x, c.x, 0.5f);
  EXPECT_NEAR(bubble.y, c.y, 0.5f);
  EXPECT_NEAR(arrowHolder.x, c.arrowX, 0.5f);
  EXPECT_NEAR(arrowHolder.y, c.y, 0.5f);
  engine::Node& arrow = tip.child(1).child(0);
  EXPECT_FLOAT_EQ(arrow.transform().local_rotation(), c.below ? 180.f : 0.f);
  // Pointing at the target: under the bubble when it is above, over it when it is below.
  const float arrowY = inCanvas(arrow).y;
  EXPECT_NEAR(arrowY, c.below ? c.y + 80 + 9.5f : c.y - 80 - 9.5f, 0.5f);
  EXPECT_FLOAT_EQ(tip.get_component<engine::ui::CanvasGroup>()->alpha, 1.f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolTipPlacement, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(ToolTip, ATutorialTooltipMarksItsKeyShownThenDoneWhenItsTargetIsTapped) {
  engine::Preferences::device().delete_key("change_avatar");
  load_shell();
  int closed = 0;
  engine::Node& tip = show(false, true, true, "change_avatar", [&closed] { ++closed; });
  EXPECT_EQ(engine::Preferences::device().get_int("change_avatar"), 1);
  EXPECT_TRUE(tip.get_component<Kavlo::Controllers::TooltipPulse>()->enabled());
  EXPECT_TRUE(design_events().empty());
  // Not closable: the tooltip sits beside the target and lets the tap through to it.
  EXPECT_EQ(tip.parent(), &h_.node("Shell/Pages/Home"));

  h_.tap("Shell/Pages/Home/Target0");
  h_.step_frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(engine::Preferences::device().get_int("change_avatar"), 2);
  EXPECT_EQ(design_events(), std::vector<std::string>{"Tutorial2:changeAvatar"});
  EXPECT_EQ(h_.node("Shell/Pages/Home").child_count(), 1u);  // only the target is left

  h_.tap("Shell/Pages/Home/Target0");  // the handler has let go of the target
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(design_events().size(), 1u);
  engine::Preferences::device().delete_key("change_avatar");
}

TEST_F(ToolTip, AClosableTooltipGoesOnATapAnywhereAndLeavesThePreferencesAlone) {
  load_shell();
  engine::Node& home = h_.node("Shell/Pages/Home");
  engine::Node& tip = show(true);
  EXPECT_FALSE(tip.get_component<Kavlo::Controllers::TooltipPulse>()->enabled());
  EXPECT_TRUE(tip.get_component<engine::ui::Button>()->enabled());
  ASSERT_EQ(home.child_count(), 2u);
  h_.tap(engine::Vec2{100, 1800});
  h_.step_frames(1);
  EXPECT_EQ(home.child_count(), 1u);
  EXPECT_TRUE(design_events().empty());
}

TEST_F(ToolTip, TheBubbleSetsOutFromTheTargetAndWaitsForItsSizeBeforeMoving) {
  load_shell({"[900, 900, 160, 120]"});
  engine::Node& target = h_.node("Shell/Pages/Home/Target0");
  engine::Node& tip = MessageController::ShowToolTip(pageAt("Shell/Pages/Home"), "سلام", target,
                                                     h_.node("Shell/Pages/Home"), true);
  h_.step_frames(1);
  const engine::Vec2 start = tip.child(0).transform().position();
  EXPECT_NEAR(start.x, target.transform().position().x, 0.5f);
  EXPECT_NEAR(start.y, target.transform().position().y, 0.5f);
  EXPECT_FLOAT_EQ(tip.get_component<engine::ui::CanvasGroup>()->alpha, 0.f);
}

TEST_F(ToolTip, CloseToolipLetsGoOfTheTarget) {
  load_shell();
  int closed = 0;
  engine::Node& tip = show(false, true, false, "", [&closed] { ++closed; });
  MessageController::CloseToolip(tip);
  h_.step_frames(1);
  h_.tap("Shell/Pages/Home/Target0");
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(h_.node("Shell/Pages/Home").child_count(), 1u);
}

}  // namespace
}  // namespace dialogs_test
