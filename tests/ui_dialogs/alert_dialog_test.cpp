// Alert dialogs on the navigation stack: queued and immediate opening, the opening and closing
// animations, and the ways a dialog can and cannot be closed.
#include "app/sound/SoundEffectsController.h"
#include "tests/ui_dialogs/dialogs_fixture.h"

namespace dialogs_test {
namespace {

using AlertDialog = DialogsTest;

// `clicks` may be null, in which case the callback does nothing; otherwise the pointer itself is
// captured, so the counter has to outlive the button. `closes` goes straight on to ButtonDetails
// and decides whether a tap also closes the dialog.
std::vector<ButtonDetails> OneButton(const std::string& text, int* clicks = nullptr, bool closes = true) {
  std::vector<ButtonDetails> buttons;
  buttons.emplace_back(text, [clicks] { if (clicks) ++*clicks; }, closes);
  return buttons;
}

TEST_F(AlertDialog, QueuedDialogsOpenOneAfterTheOtherWhileAnImmediateOneNeverWaits) {
  load_shell();
  MessageController::ShowAlertDialog("اول", "پیام اول", OneButton("باشه"), nullptr, DialogShowType::AloneAfterClosingOthers);
  MessageController::ShowAlertDialog("دوم", "پیام دوم", OneButton("باشه"), nullptr, DialogShowType::AloneAfterClosingOthers);
  h_.step_frames(2);
  auto dialogs = alerts();
  ASSERT_EQ(dialogs.size(), 2u);
  MessageController& first = *dialogs[0];
  MessageController& second = *dialogs[1];
  EXPECT_TRUE(first.node().active_self());
  EXPECT_FALSE(second.node().active_self());
  EXPECT_EQ(top(), &first);
  // The dialog on show keeps its place in the queue until it closes: one shown and one waiting
  // give 2 here, and closing the first leaves 1 at the end.
  EXPECT_EQ(MessageController::messagesQueue.size(), 2u);

  // An immediate dialog opens over the queued one at once, and closing it opens nothing queued.
  MessageController::ShowAlertDialog("فوری", "همین حالا", OneButton("فهمیدم"));
  h_.step_frames(2);
  dialogs = alerts();
  ASSERT_EQ(dialogs.size(), 3u);
  // alerts() follows the order of the container's children, so the newest dialog comes last, at
  // index 2.
  MessageController& urgent = *dialogs[2];
  EXPECT_TRUE(urgent.node().active_self());
  EXPECT_EQ(top(), &urgent);
  tap(*urgent.node().find("Dialog/Buttons/فهمیدم"));
  h_.step_seconds(0.5);
  // Closing the immediate dialog must not advance the queue: the first queued dialog is still open
  // underneath, so the second stays inactive and the first is on top again.
  EXPECT_FALSE(second.node().active_self());
  EXPECT_EQ(top(), &first);

  tap(*first.node().find("Dialog/Buttons/باشه"));
  h_.step_seconds(0.5);
  // The list is taken afresh because the closed dialog is destroyed by now; `first` must not be
  // used from here on.
  dialogs = alerts();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], &second);
  EXPECT_TRUE(second.node().active_self());
  EXPECT_EQ(top(), &second);
  EXPECT_EQ(h_.text(alertPath() + "/Dialog/Top/title"), "دوم");
  EXPECT_EQ(MessageController::messagesQueue.size(), 1u);
}

TEST_F(AlertDialog, TheFramePopsInAndRaisesOnDialogLoadedOnlyWhenItRests) {
  load_shell();
  MessageController::ShowAlertDialog("سلام", "خوش اومدی", OneButton("باشه"));
  MessageController& dialog = *alerts().at(0);
  int loaded = 0;
  // The listener goes on before any frame is stepped, so the event cannot have been raised unseen.
  // The dialog already exists when ShowAlertDialog returns, which also lets the checks below read
  // the starting pose.
  dialog.onDialogLoaded.add_listener([&loaded] { ++loaded; });
  engine::Node& frame = dialog.dialogFrame->node();
  EXPECT_FLOAT_EQ(frame.transform().local_scale().x, 1.4f);
  EXPECT_FLOAT_EQ(frame.transform().local_scale().y, 1.2f);
  EXPECT_FLOAT_EQ(dialog.dialogFrame->alpha, 0.f);
  // At 0.5 s the fade is complete but the event is still due; by 1.1 s in all it has been raised
  // once and the scale has settled at 1. Other tests here step 1.1 s before acting on a dialog for
  // the same resting state.
  h_.step_seconds(0.5);
  EXPECT_FLOAT_EQ(dialog.dialogFrame->alpha, 1.f);
  EXPECT_EQ(loaded, 0);
  h_.step_seconds(0.6);
  EXPECT_EQ(loaded, 1);
  EXPECT_FLOAT_EQ(frame.transform().local_scale().x, 1.f);

  // Closing shrinks and fades it, then the whole copy goes.
  tap(*dialog.node().find("Dialog/Buttons/باشه"));
  // 0.15 s lands in the middle of the closing animation, while the frame can still be read. After
  // the next 0.3 s the copy is destroyed, and `dialog` and `frame` no longer refer to anything.
  h_.step_seconds(0.15);
  EXPECT_LT(frame.transform().local_scale().x, 1.f);
  EXPECT_LT(dialog.dialogFrame->alpha, 1.f);
  h_.step_seconds(0.3);
  EXPECT_FALSE(exists(dialogsPath() + "/MessageDialog"));
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
}

TEST_F(AlertDialog, OpeningPlaysTheDialogSoundOnceAtARandomPitch) {
  using Project::Common::Scripts::SoundEffectsController;
  load_shell();
  // The controller has to be in the scene, with a frame behind it, before the dialog opens and
  // asks for its sound.
  h_.node("Shell").create_child("Sound Effects").add_component<SoundEffectsController>();
  h_.step_frames(1);
  MessageController::ShowAlertDialog("سلام", "خوش اومدی", OneButton("باشه"));
  // No frame is stepped after the call, so the sound must start within ShowAlertDialog itself.
  EXPECT_EQ(h_.audio().one_shots_played(), 1);
  const float pitch = SoundEffectsController::instance()->player()->pitch;
  // The pitch is random, so only its range can be checked, both ends included.
  EXPECT_GE(pitch, SoundEffectsController::kLowestPitch);
  EXPECT_LE(pitch, SoundEffectsController::kHighestPitch);
  h_.step_seconds(1.1);
  h_.back();
  h_.step_seconds(0.5);
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(h_.audio().one_shots_played(), 1);  // closing is silent
}

TEST_F(AlertDialog, ANonClosableAlertResistsTheBackKeyAndOnlyItsClosingButtonsCloseIt) {
  load_shell();
  int stays = 0, closes = 0;
  std::vector<ButtonDetails> buttons;
  // With `false` the callback runs but the dialog stays; the next button leaves the argument out
  // and so closes by default.
  buttons.emplace_back("دوباره", [&stays] { ++stays; }, false);
  buttons.emplace_back("بستن", [&closes] { ++closes; });
  MessageController::ShowAlertDialog("به‌روزرسانی", "نسخه تازه را نصب کن", std::move(buttons), nullptr,
                                     DialogShowType::ImmediatelyAboveOthers, false);
  h_.step_seconds(1.1);
  MessageController& dialog = *alerts().at(0);
  EXPECT_FALSE(exists(alertPath() + "/Dialog/Top/Button"));
  EXPECT_FALSE(dialog.canGoBack);

  // Each attempt gets 0.5 s, longer than the closing animation takes, so a dialog that had started
  // to close would be gone before the checks.
  h_.back();
  h_.step_seconds(0.5);
  h_.tap(engine::Vec2{540, 1800});  // the dimmed backdrop, off the card
  h_.step_seconds(0.5);
  tap(*dialog.node().find("Dialog/Buttons/دوباره"));
  h_.step_seconds(0.5);
  EXPECT_TRUE(dialog.node().active_self());
  EXPECT_EQ(top(), &dialog);
  EXPECT_EQ(stays, 1);

  tap(*dialog.node().find("Dialog/Buttons/بستن"));
  h_.step_seconds(0.5);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
}

TEST_F(AlertDialog, AClosableAlertClosesWithTheBackKeyTheBackdropAndTheCloseButton) {
  load_shell();
  const std::string ways[] = {"back", "backdrop", "close"};
  // Each pass must leave no alert behind, since the next one takes its dialog from alerts().at(0),
  // the oldest in the container.
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    MessageController::ShowAlertDialog("خروج", "می‌خوای بری؟", OneButton("آره"));
    h_.step_seconds(1.1);
    MessageController& dialog = *alerts().at(0);
    if (way == "back") h_.back();
    if (way == "backdrop") h_.tap(engine::Vec2{540, 1800});
    if (way == "close") h_.tap(alertPath() + "/Dialog/Top/Button");
    h_.step_seconds(0.5);
    EXPECT_TRUE(alerts().empty());
    // The dialog is already destroyed here; only its address is compared, nothing is read through
    // it.
    EXPECT_NE(top(), &dialog);
  }
  EXPECT_EQ(top(), &pageAt("Shell/Pages/Home"));
}

TEST_F(AlertDialog, AnAlertWithNoButtonsShowsOnlyTheCloseButton) {
  load_shell();
  MessageController::ShowAlertDialog("خبر", "امروز جایزه داری", std::vector<ButtonDetails>{});
  h_.step_seconds(1.1);
  engine::Node& buttons = h_.node(alertPath() + "/Dialog/Buttons");
  int shown = 0;
  // Active children are counted instead of all children, so a hidden button left under the node
  // does not fail the test.
  for (engine::Node* b : buttons.children()) shown += b->active_self() ? 1 : 0;
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(h_.node(alertPath() + "/Dialog/Top/Button").active_in_hierarchy());
  h_.tap(alertPath() + "/Dialog/Top/Button");
  h_.step_seconds(0.5);
  EXPECT_TRUE(alerts().empty());
}

TEST_F(AlertDialog, TheAlertCarriesItsBarsAndShowsTheImageOnlyWhenGiven) {
  load_shell();
  // The flags after the show type are closable (true), then false, true, true, which come out as
  // no resource bar, but a settings button and a plus button.
  MessageController::ShowAlertDialog("جایزه", "بیا بگیر", OneButton("باشه"), nullptr,
                                     DialogShowType::ImmediatelyAboveOthers, true, false, true, true);
  h_.step_frames(2);
  MessageController& plain = *alerts().at(0);
  EXPECT_FALSE(plain.showResourceBar);
  EXPECT_TRUE(plain.showSettingsButton);
  EXPECT_TRUE(plain.showPlusButton);
  EXPECT_TRUE(plain.mustDestroyAfterUnload);
  EXPECT_FALSE(plain.node().find("Dialog/Content/ImageHolder")->active_self());

  auto sprite = std::make_shared<engine::ui::Sprite>();
  MessageController::ShowAlertDialog("عکس", "این رو ببین", OneButton("باشه"), sprite);
  h_.step_frames(2);
  // The first alert is still open beneath this one, so the pictured alert is at index 1.
  MessageController& pictured = *alerts().at(1);
  engine::Node& holder = *pictured.node().find("Dialog/Content/ImageHolder");
  EXPECT_TRUE(holder.active_self());
  // This compares the shared pointers: the image must hold the very sprite that was passed in, not
  // an equal one.
  EXPECT_EQ(holder.child(0).get_component<engine::ui::Image>()->sprite, sprite);
}

TEST_F(AlertDialog, WithoutANavigationManagerTheAlertIsRefusedWithAnError) {
  // load_shell() is left out on purpose, so there is no navigation manager to supply a container.
  // alerts() looks its dialogs up through that container, which is why the refusal is checked in
  // the log.
  h_.scene();
  MessageController::ShowAlertDialog("بی‌خانه", "جایی برای نشستن نیست", OneButton("باشه"));
  EXPECT_EQ(log_.count(engine::LogLevel::Error, "no dialogs container"), 1);
}

}  // namespace
}  // namespace dialogs_test
