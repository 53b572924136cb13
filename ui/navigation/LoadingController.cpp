/*
 * Drives a single loading overlay through static calls that look up the registered controller.
 * Show creates the controller from the template if none is registered, switches the overlay node
 * on, picks a pen and starts the endless tweens; Hide stops them and switches the node off.
 * Whether the overlay is up is read from that node's own active flag, so no separate state has to
 * be kept in step with it.
 */
#include "ui/navigation/LoadingController.h"

#include <random>

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/core/tween.h"
#include "ui/navigation/LayoutFirst.h"

namespace MorvaneEssentials {

namespace {
constexpr float kPenRock = 6;  // degrees either side while the pen draws
constexpr float kStrokeSeconds = 1.1f;

// Seeded once, on the first pick; later picks go on with the same sequence.
std::mt19937& chooser() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}
}  // namespace

// StartUp has to come first, because it registers the instance that isMain then looks up. A copy
// that did not become the main one leaves its overlay untouched.
void LoadingController::awake() {
  StartUp(nullptr);
  if (isMain())
    if (engine::Node* overlay = Overlay()) overlay->set_active(false);
}

LoadingController& LoadingController::Live() {
  if (auto* live = FindInstance<LoadingController>()) return *live;
  // No scene carried the overlay: it comes from its template and stays for the run.
  engine::instantiate_prefab(kTemplate);
  // Relies on awake having run inside instantiate_prefab, since StartUp does the registering.
  return GetInstance<LoadingController>();
}

// The overlay must stay the first child in the prefab: index 0 is the only place looked at.
engine::Node* LoadingController::Overlay() const { return node().child_count() ? &node().child(0) : nullptr; }

bool LoadingController::IsShowing() {
  auto* live = FindInstance<LoadingController>();
  engine::Node* overlay = live ? live->Overlay() : nullptr;
  return overlay && overlay->active_self();
}

void LoadingController::Show() {
  LoadingController& live = Live();
  engine::Node* overlay = live.Overlay();
  if (!overlay || overlay->active_self()) return;
  overlay->set_active(true);
  if (!live.pens.empty()) {
    // Both bounds are inclusive, so three pens give 0 to 2. The empty check above keeps size() - 1
    // from wrapping around.
    std::uniform_int_distribution<std::size_t> pick(0, live.pens.size() - 1);
    const pen& chosen = live.pens[pick(chooser())];
    if (live.penImage) live.penImage->sprite = chosen.penSprite;
    if (live.lineImage) live.lineImage->color = chosen.color;
  }
  live.Animate();
}

void LoadingController::Hide() {
  auto* live = FindInstance<LoadingController>();
  engine::Node* overlay = live ? live->Overlay() : nullptr;
  if (!overlay || !overlay->active_self()) return;
  live->StopAnimation();
  overlay->set_active(false);
}

void LoadingController::Animate() {
  // The pen runs along its line as the line grows under it (from the right, as Persian is
  // written), rocking a little, and starts again.
  engine::Tweens& tweens = engine().tweens();
  // Clears the tweens of an earlier run, so that two never drive the same pen or line.
  StopAnimation();
  if (penImage) {
    engine::Node& pen = penImage->node();
    std::vector<engine::Node*> placed{&pen};
    if (lineImage) placed.push_back(&lineImage->node());
    UiNavigationManager::LayOutIfUnplaced(placed);
    // Taken once, after the layout and before the first tween moves the pen; a later reading could
    // catch it partway along the line.
    if (!penRest_) penRest_ = pen.transform().local_position();
    const auto* line = lineImage ? lineImage->rect_transform() : nullptr;
    const float travel = line ? line->size().x : 0.f;
    pen.transform().set_local_position(*penRest_);
    pen.transform().set_local_rotation(-kPenRock);
    tweens.local_move_x(pen, penRest_->x - travel, kStrokeSeconds)
        .set_ease(engine::Ease::InOutSine)
        .set_loops(engine::kEndless, engine::LoopType::Restart);
    // Each swing from -6 to 6 degrees takes 1.1 / 4 = 0.275 s, so four swings fit in one stroke.
    tweens.rotate(pen, kPenRock, kStrokeSeconds / 4)
        .set_ease(engine::Ease::InOutSine)
        .set_loops(engine::kEndless, engine::LoopType::Yoyo);
  }
  if (lineImage) {
    engine::ui::Image* line = lineImage;
    // Uses the same duration, ease and restart as the pen's move, which keeps the growing end of
    // the line under the pen.
    tweens
        .to<float>([line] { return line->fill_amount; }, [line](const float& v) { line->fill_amount = v; }, 1.f,
                   kStrokeSeconds)
        .from(0.f)
        .set_ease(engine::Ease::InOutSine)
        .set_loops(engine::kEndless, engine::LoopType::Restart)
        .set_target(dynamic_cast<const void*>(line))
        .link(*line);
  }
}

void LoadingController::StopAnimation() {
  engine::Tweens& tweens = engine().tweens();
  if (penImage) {
    // Killed before the reset below, so no tween moves the pen off its rest place again. The
    // line's fill stays as it was; the next Animate starts it from 0.
    tweens.kill(&penImage->node());
    if (penRest_) penImage->node().transform().set_local_position(*penRest_);
  }
  if (lineImage) tweens.kill(lineImage);
}

void LoadingController::reflect(engine::Reflection<LoadingController>& r) {
  r.inherit<NessessoryObject>()
      .field("pens", &LoadingController::pens)
      .field("penImage", &LoadingController::penImage)
      .field("lineImage", &LoadingController::lineImage);
}

}  // namespace MorvaneEssentials

// A member missing from the prefab leaves the value already in `out`.
void engine::FieldValue<MorvaneEssentials::pen>::read(MorvaneEssentials::pen& out, const PrefabValue& v,
                                                      PrefabReader& reader) {
  if (auto sprite = v.member("penSprite"))
    FieldValue<std::shared_ptr<const engine::ui::Sprite>>::read(out.penSprite, *sprite, reader);
  if (auto color = v.member("color")) FieldValue<Color>::read(out.color, *color, reader);
}
