// The messages that ask for nothing back: toasts, the warning line, the red mark, the
// no-connection icon and dialog, and the not-enough-coins message.
#include "engine/core/tween.h"
#include "engine/ui/text.h"
#include "tests/ui_dialogs/dialogs_fixture.h"
#include "ui/dialogs/ToastDuration.h"
#include "ui/navigation/LoadingController.h"

namespace dialogs_test {
namespace {

using Kavlo::Controllers::ToastDuration;
using Notices = DialogsTest;

// The step lies between 2 and 3: anything up to 2, zero and negatives included, gives 2 s, and
// anything from 3 up gives 3.5 s, however large.
TEST_F(Notices, ToastSecondsMapToThePhonesShortAndLongDurations) {
  const struct {
    std::int32_t sec;
    float shown;
  } cases[] = {{-4, 2.0f}, {0, 2.0f}, {1, 2.0f}, {2, 2.0f}, {3, 3.5f}, {4, 3.5f}, {88, 3.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ToastDuration::For(c.sec).seconds(), c.shown) << c.sec << " s";
}

TEST_F(Notices, AToastIsLoggedAndDrawnForTheMappedDuration) {
  load_shell();
  MessageController::ShowToast("ذخیره شد", 88);
  // The log line is written during the call, before any frame, and carries the mapped 3.5 s, not
  // the 88 that was asked for.
  EXPECT_TRUE(log_.contains("Toast (3.5 s): ذخیره شد"));
  h_.step_frames(1);
  EXPECT_EQ(h_.text("Toast/Panel/Text"), "ذخیره شد");
  // The two steps bracket the 3.5 s: the toast is still there after about 3.4 s and gone by about
  // 3.6 s.
  h_.step_seconds(3.4);
  EXPECT_TRUE(exists("Toast"));
  h_.step_seconds(0.2);
  EXPECT_FALSE(exists("Toast"));
}

TEST_F(Notices, TheWarningLineFadesInAndIsGoneHalfASecondAfterItsDuration) {
  load_shell();
  engine::Node& home = h_.node("Shell/Pages/Home/Target0");
  // The last two arguments are the duration in seconds and the font size. With a duration of 2 the
  // line is removed at 2 + 0.5 = 2.5 s, so `group` must not be read after the final step.
  MessageController::ShowWarningMessage(home, "رمز عبور اشتباه است", 2.0f, 30);
  const std::string line = "Shell/Pages/Home/Target0/WarningMessage";
  EXPECT_EQ(h_.text(line + "/Text"), "رمز عبور اشتباه است");
  EXPECT_FLOAT_EQ(h_.node(line + "/Text").get_component<engine::ui::Text>()->font_size, 30.f);
  auto& group = *h_.node(line).get_component<engine::ui::CanvasGroup>();
  h_.step_seconds(0.6);
  EXPECT_FLOAT_EQ(group.alpha, 1.f);
  h_.step_seconds(1.7);  // 2.3 s: fading out
  EXPECT_LT(group.alpha, 1.f);
  EXPECT_TRUE(exists(line));
  h_.step_seconds(0.25);  // 2.55 s
  EXPECT_FALSE(exists(line));
}

TEST_F(Notices, RemoveRedMarkLeavesAnUnmarkedStillNodeAsItIs) {
  load_shell();
  engine::Node& target = h_.node("Shell/Pages/Home/Target0");
  // A scale other than 1 shows whether the call touches the node. Removing a beating mark puts the
  // scale back to 1, but with no mark and no beat the 1.5 has to survive.
  target.transform().set_local_scale({1.5f, 1.5f});
  MessageController::RemoveRedMark(target);
  h_.step_frames(1);
  EXPECT_FLOAT_EQ(target.transform().local_scale().x, 1.5f);
  EXPECT_EQ(target.child_count(), 0u);
}

TEST_F(Notices, ARedMarkSitsInsideTheCornerBeatsAndGoesWithItsBeat) {
  load_shell();
  engine::Node& target = h_.node("Shell/Pages/Home/Target0");
  MessageController::ShowRedMark(target, 12, true);
  engine::Node& mark = h_.node("Shell/Pages/Home/Target0/RedMark(Clone)");
  // The margin of 12 is applied as a negative offset on both axes, which pulls the mark inward
  // from its corner.
  EXPECT_EQ(mark.get_component<engine::ui::RectTransform>()->anchored_position(), (engine::Vec2{-12, -12}));
  h_.step_seconds(0.9);
  EXPECT_FLOAT_EQ(target.transform().local_scale().x, 1.f);  // the beat starts after a second
  // 1.5 s in all, half a second into the beat. It is the target that scales, not just the mark.
  h_.step_seconds(0.6);
  EXPECT_GT(target.transform().local_scale().x, 1.05f);

  MessageController::RemoveRedMark(target);
  h_.step_frames(1);
  EXPECT_FALSE(exists("Shell/Pages/Home/Target0/RedMark(Clone)"));
  // The beat is a tween on the target, not on the mark, so destroying the mark alone would leave
  // it running; it has to be stopped and the scale reset as well.
  EXPECT_FALSE(h_.engine().tweens().is_tweening(&target));
  EXPECT_EQ(target.transform().local_scale(), (engine::Vec2{1, 1}));
}

TEST_F(Notices, TheNoConnectionIconShowsForThreeSecondsAndTheErrorIsLogged) {
  load_shell();
  // Without a retry action there is no dialog to return, so the call gives null and shows the icon
  // instead.
  EXPECT_EQ(MessageController::ShowCheckInternetConnection(), nullptr);
  EXPECT_EQ(log_.count(engine::LogLevel::Error, "ShowCheckInternetConnection"), 1);
  const std::string icon = dialogsPath() + "/No_Connection_Icon";
  EXPECT_TRUE(exists(icon));
  EXPECT_TRUE(alerts().empty());
  h_.step_seconds(2.9);
  EXPECT_TRUE(exists(icon));
  h_.step_seconds(0.2);
  EXPECT_FALSE(exists(icon));
}

TEST_F(Notices, TheNoConnectionDialogRetriesOrExitsAndTakesTheLoadingOverlayAway) {
  load_shell();
  // The overlay is put up first so that its removal by the dialog can be seen.
  MorvaneEssentials::LoadingController::Show();
  int retried = 0, exited = 0;
  MessageController* dialog =
      MessageController::ShowCheckInternetConnection([&retried] { ++retried; }, [&exited] { ++exited; });
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
  EXPECT_EQ(top(), dialog);
  h_.step_seconds(1.1);
  EXPECT_TRUE(dialog->exitBtn->node().active_self());

  h_.back();  // the player has to choose
  h_.step_seconds(0.5);
  EXPECT_EQ(top(), dialog);
  // The action button runs retry alone and closes the dialog, so the old pointer is dead until it
  // is assigned again below.
  tap(dialog->actionBtn->node());
  h_.step_seconds(0.5);
  EXPECT_EQ(retried, 1);
  EXPECT_EQ(exited, 0);
  EXPECT_FALSE(exists(dialogsPath() + "/NoConnectionDialog"));
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));

  // Without an exit action the exit button stays hidden.
  dialog = MessageController::ShowCheckInternetConnection([&retried] { ++retried; });
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->exitBtn->node().active_self());
}

TEST_F(Notices, NotEnoughCoinsSendsItsEventThenToastsOrOpensItsDialog) {
  load_shell();
  MessageController::ShowNotEnoughCoin("Shop:NoCoin:Avatar", false);
  // The event goes out whichever form the message takes; the flag only picks between toast and
  // dialog.
  EXPECT_EQ(design_events(), std::vector<std::string>{"Shop:NoCoin:Avatar"});
  EXPECT_TRUE(log_.contains("Toast (3.5 s): اینقدر سکه نداری که!"));
  h_.step_frames(1);
  EXPECT_EQ(h_.text("Toast/Panel/Text"), "اینقدر سکه نداری که!");
  EXPECT_TRUE(alerts().empty());

  MessageController::ShowNotEnoughCoin("Shop:NoCoin:Pen", true);
  EXPECT_EQ(design_events().back(), "Shop:NoCoin:Pen");
  // This controller sits on the dialog's root node, whereas alerts() looks on the first child of
  // each copy, so it is fetched by path.
  auto* dialog = h_.node(dialogsPath() + "/NotEnoughCoinDialog").get_component<MessageController>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(top(), dialog);
  h_.step_seconds(1.1);
  tap(dialog->actionBtn->node());
  h_.step_seconds(0.5);
  EXPECT_FALSE(exists(dialogsPath() + "/NotEnoughCoinDialog"));
}

}  // namespace
}  // namespace dialogs_test
