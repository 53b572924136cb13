// The messages that need no answer: toasts, the fading warning line and the red mark.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/ScreenNotice.h"
#include "ui/dialogs/MessageController.h"
#include "ui/dialogs/ToastDuration.h"

namespace Kavlo::Controllers {

namespace {
// Serves for the fade in and the fade out alike.
constexpr float kWarningFadeSeconds = 0.5f;
// Added to the scale, not multiplied: a target at 1 swells to 1.3, one at 2 to 2.3.
constexpr float kRedMarkGrowth = 0.3f;
constexpr float kRedMarkBeatSeconds = 1.0f;
constexpr float kRedMarkFirstBeatDelay = 1.0f;

// std::to_string writes six decimals, so the trailing zeros go first and then a bare point:
// 3.500000 becomes 3.5 and 2.000000 becomes 2.
std::string SecondsText(float seconds) {
  std::string text = std::to_string(seconds);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

void MessageController::ShowToast(std::string_view message, std::int32_t sec) {
  // Asking for 2 s gives 2 s, asking for 3 s gives 3.5 s; the log and the notice both use this
  // time, not the caller's.
  const ToastDuration duration = ToastDuration::For(sec);
  engine::Log::info("Toast (" + SecondsText(duration.seconds()) + " s): " + std::string(message));
  try {
    ScreenNotice::Show(ToastTemplate, message, duration.seconds());
  } catch (const std::exception& e) {
    // A toast that cannot be drawn is not worth stopping the caller for; the log has it.
    engine::Log::exception(e, "ShowToast");
  }
}

void MessageController::ShowWarningMessage(engine::Node& container, const std::string& text, float duration,
                                           std::int32_t fontSize) {
  engine::Node& copy = engine::instantiate_prefab(WarningMessageTemplate, &container);
  auto* group = copy.get_component<engine::ui::CanvasGroup>();
  engine::ui::Text* label = copy.child_count() > 0 ? copy.child(0).get_component<engine::ui::Text>() : nullptr;
  // The copy is destroyed before the throw, so a template of the wrong shape leaves nothing behind
  // in the container.
  if (!group || !label) {
    copy.destroy();
    throw engine::PrefabError(std::string(WarningMessageTemplate) +
                              ": the root needs a CanvasGroup and its first child a Text");
  }
  label->set_text(text);
  label->font_size = static_cast<float>(fontSize);

  engine::Tweens& tweens = container.engine().tweens();
  group->alpha = 0;
  tweens.fade(*group, 1, kWarningFadeSeconds);
  // The wait counts from the call, so the duration includes the fade in: with 2 s the line is full
  // at 0.5 s, starts to fade at 2 s and is destroyed at 2.5 s.
  tweens.fade(*group, 0, kWarningFadeSeconds).set_delay(duration);
  tweens.delayed_call(duration + kWarningFadeSeconds, DestroyAction(copy));
}

void MessageController::ShowRedMark(engine::Node& target, std::int32_t padding, bool isAnimated) {
  engine::Node& mark = engine::instantiate_prefab(RedMarkTemplate, &target);
  // RemoveRedMark finds the mark by this name, so both must use the same constant.
  mark.set_name(std::string(RedMarkName));
  const engine::Vec2 inward{-static_cast<float>(padding), -static_cast<float>(padding)};
  if (auto* rect = mark.get_component<engine::ui::RectTransform>())
    rect->set_anchored_position(rect->anchored_position() + inward);
  else
    mark.transform().set_local_position(mark.transform().local_position() + inward);
  if (!isAnimated) return;
  // The beat runs on the target itself; the mark swells with it as its child.
  const engine::Vec2 scale = target.transform().local_scale();
  target.engine()
      .tweens()
      .scale(target, {scale.x + kRedMarkGrowth, scale.y + kRedMarkGrowth}, kRedMarkBeatSeconds)
      .set_ease(engine::Ease::OutBack)
      .set_loops(engine::kEndless, engine::LoopType::Yoyo)
      .set_delay(kRedMarkFirstBeatDelay);
}

void MessageController::RemoveRedMark(engine::Node& target) {
  // The parent check spares a mark that hangs on some other node.
  if (engine::Node* mark = target.find(RedMarkName); mark && mark->parent() == &target) mark->destroy();
  engine::Tweens& tweens = target.engine().tweens();
  // A target with no running tween keeps its scale as it is.
  if (tweens.is_tweening(&target)) {
    tweens.kill(&target);
    target.transform().set_local_scale({1, 1});
  }
}

}  // namespace Kavlo::Controllers
