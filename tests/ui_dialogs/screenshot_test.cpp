// Pictures of each message as the player sees it, saved as PNGs (into $TRAMZO_SCREENSHOT_DIR
// when set), each checked for the parts that must show: the dimmed screen, the card, the bubble.
#include <cstdlib>
#include <filesystem>

#include "engine/render/image.h"
#include "tests/ui_dialogs/dialogs_fixture.h"

namespace dialogs_test {
namespace {

class Screenshots : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    const char* dir = std::getenv("TRAMZO_SCREENSHOT_DIR");
    folder_ = dir ? std::filesystem::path(dir) : test_support::temp_dir() / "ui_dialogs_screenshots";
    std::filesystem::create_directories(folder_);
  }
  // Saves the last frame and gives the colour at a pixel of it.
  engine::Color save(const std::string& name, engine::Vec2 probe) {
    h_.screenshot(folder_ / (name + ".png"));
    return h_.screen().frame().color(static_cast<int>(probe.x), static_cast<int>(probe.y));
  }
  engine::Color at(engine::Vec2 p) { return h_.screen().frame().color(static_cast<int>(p.x), static_cast<int>(p.y)); }
  static float brightness(engine::Color c) { return (c.r + c.g + c.b) / 3; }

  std::filesystem::path folder_;
};

TEST_F(Screenshots, AnAlertWithTwoButtons) {
  load_shell();
  h_.step_frames(1);
  const float before = brightness(at({540, 1800}));
  std::vector<ButtonDetails> buttons;
  buttons.emplace_back("بزن بریم", [] {});
  buttons.emplace_back("بعداً", [] {});
  MessageController::ShowAlertDialog("مسابقه جدید", "یک مسابقه تازه شروع شده. می‌خوای همین حالا شرکت کنی؟",
                                     std::move(buttons));
  h_.step_seconds(1.2);
  const engine::Color card = save("alert_two_buttons", h_.centre(alertPath() + "/Dialog/Content/Message"));
  EXPECT_GT(brightness(card), 0.9f);                    // the white card behind the message
  EXPECT_LT(brightness(at({540, 1800})), before * 0.6f);  // the screen below is dimmed
}

TEST_F(Screenshots, ATooltip) {
  load_shell({"[390, 1100, 300, 120]"});
  MessageController::ShowToolTip(pageAt("Shell/Pages/Home"), "برای شروع بازی اینجا رو بزن!",
                                 h_.node("Shell/Pages/Home/Target0"), h_.node("Shell/Pages/Home"), false);
  h_.step_frames(3);
  h_.step_seconds(0.8);
  const engine::Color bubble = save("tooltip", {540, 960 - 180 + 140});
  EXPECT_LT(brightness(bubble), 0.3f);  // the dark bubble above the target
}

TEST_F(Screenshots, ATooltipBelowATargetNearTheTop) {
  load_shell({"[390, 240, 300, 120]"});
  MessageController::ShowToolTip(pageAt("Shell/Pages/Home"), "سکه‌هات اینجاست", h_.node("Shell/Pages/Home/Target0"),
                                 h_.node("Shell/Pages/Home"), true, {}, false, std::nullopt, true);
  h_.step_frames(3);
  h_.step_seconds(0.8);
  // The bubble hangs under the target (centre 300 px from the top, 60 px half height).
  const engine::Color bubble = save("tooltip_below", {540 - 250, 300 + 60 + 80});
  EXPECT_LT(brightness(bubble), 0.3f);
}

TEST_F(Screenshots, AToast) {
  load_shell();
  MessageController::ShowToast("تغییرات ذخیره شد", 3);
  h_.step_frames(2);
  const engine::Color pill = save("toast", h_.centre("Toast/Panel") - engine::Vec2{320, 0});
  EXPECT_LT(brightness(pill), 0.4f);
}

TEST_F(Screenshots, TheNoConnectionDialog) {
  load_shell();
  MessageController::ShowCheckInternetConnection([] {}, [] {});
  h_.step_seconds(1.2);
  const engine::Color card = save("no_connection", h_.centre(dialogsPath() + "/NoConnectionDialog/Dialog/Message"));
  EXPECT_GT(brightness(card), 0.9f);
}

TEST_F(Screenshots, TheNotEnoughCoinDialogAndAWarningLine) {
  load_shell({"[390, 900, 300, 120]", "[140, 1060, 800, 90]"});
  MessageController::ShowWarningMessage(h_.node("Shell/Pages/Home/Target1"), "رمز عبور اشتباهه", 3, 34);
  MessageController::ShowRedMark(h_.node("Shell/Pages/Home/Target0"), 8, false);
  h_.step_seconds(0.7);
  const engine::Color line = save("warning_line", h_.centre("Shell/Pages/Home/Target1") - engine::Vec2{360, 0});
  EXPECT_GT(brightness(line), 0.9f);  // the pale line, faded in
  MessageController::ShowNotEnoughCoin("Shop:NoCoin", true);
  h_.step_seconds(1.2);
  const engine::Color card = save("not_enough_coin", h_.centre(dialogsPath() + "/NotEnoughCoinDialog/Dialog/Message"));
  EXPECT_GT(brightness(card), 0.9f);
}

}  // namespace
}  // namespace dialogs_test
