/*
 * Plays a page's way in and out: both directions first raise the shared playing flag and start a
 * timer for it, then run either the subclass's custom hook or the built-in tweens. The built-in
 * ones fade the canvas group and move or scale the chosen nodes relative to positions stored at
 * awake, so a slide out leaves nodes displaced and the next slide in can still find its way back.
 */
#include "ui/navigation/PageAnimation.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "ui/navigation/LayoutFirst.h"
#include "ui/navigation/RoutineExecutor.h"

namespace MorvaneEssentials::UiNavigationManager {

void PageAnimation::awake() { CapturePositions(); }

// Positions are read after the layout call, so they reflect what it placed. A null node still gets
// an entry, which keeps `positions` index for index with `objsToAnimation`.
void PageAnimation::CapturePositions() {
  ::UiNavigationManager::LayOutIfUnplaced(objsToAnimation);
  positions.clear();
  for (engine::Node* n : objsToAnimation) positions.push_back(n ? n->transform().position() : engine::Vec2{1, 1});
}

engine::Vec2 PageAnimation::RestingPosition(std::size_t index) const {
  return index < positions.size() ? positions[index] : engine::Vec2{1, 1};
}

engine::ui::CanvasGroup& PageAnimation::Group() {
  if (auto* group = get_component<engine::ui::CanvasGroup>()) return *group;
  return node().add_component<engine::ui::CanvasGroup>();
}

void PageAnimation::Load() {
  // Custom animations are timed by `duration` as well, so an override should finish within it.
  HoldBackFor(duration, true);
  if (type == AnimationType::Custom) return LoadCustom();
  Animate(true);
}

void PageAnimation::Unload() {
  HoldBackFor(duration, false);
  if (type == AnimationType::Custom) return UnloadCustom();
  Animate(false);
}

void PageAnimation::LoadCustom() { throw std::logic_error(kLoadCustomMissing); }

void PageAnimation::UnloadCustom() { throw std::logic_error(kUnloadCustomMissing); }

void PageAnimation::Animate(bool in) {
  engine::Tweens& tweens = engine().tweens();
  const engine::Ease ease = in ? inTweenType : outTweenType;
  engine::ui::CanvasGroup& group = Group();
  // Tweens still running from the opposite direction are stopped first, or two of them would drive
  // the same alpha.
  tweens.kill(&group);
  if (in) group.alpha = 0;
  tweens.fade(group, in ? 1.f : 0.f, duration).set_ease(ease);
  const engine::Vec2 page = node().transform().position();
  for (std::size_t i = 0; i < objsToAnimation.size(); ++i) {
    engine::Node* target = objsToAnimation[i];
    if (!target) continue;
    tweens.kill(target);
    engine::Transform& tf = target->transform();
    const engine::Vec2 p = RestingPosition(i);
    switch (type) {
      case AnimationType::SlideFromRight:
      case AnimationType::SlideFromLeft: {
        const float offset = type == AnimationType::SlideFromRight ? kSlide : -kSlide;
        // Only the way in jumps to a start point, measured from the page: with the page at x 500,
        // SlideFromRight starts at 560 and SlideFromLeft at 440. The way out starts wherever the
        // node is and ends 60 from its resting x.
        if (in) tf.set_position({page.x + offset, tf.position().y});
        tweens.move_x(*target, in ? p.x : p.x + offset, duration).set_ease(ease);
        break;
      }
      case AnimationType::SlideUp:
        if (in) tf.set_position({tf.position().x, page.y - kSlideUp});
        tweens.move_y(*target, in ? p.y : p.y - kSlideUp, duration).set_ease(ease);
        break;
      case AnimationType::ScaleDown:
        if (in) tf.set_local_scale(tf.local_scale() + engine::Vec2{kScaleUp, kScaleUp});
        tweens.scale(*target, in ? 1.f : kScaleUp, duration).set_ease(ease);
        break;
      case AnimationType::Fade:
      case AnimationType::Custom:
        break;
    }
  }
}

void PageAnimation::HoldBackFor(float seconds, bool raiseLoadFinished) {
  // Each call takes a new number. If one animation takes 1 and another takes 2 before the first
  // timer ends, the first finds 1 != 2 and leaves the flag up for the second to clear.
  IsPlayingAnimation = true;
  // On the persistent host: the page may be hidden before the time is up, and the flag must
  // still clear.
  Project::Common::Scripts::RoutineExecutor::Start(
      ClearAfter(seconds, ++latestAnimation_, engine::Weak<PageAnimation>(this), raiseLoadFinished));
}

engine::Routine PageAnimation::ClearAfter(float seconds, std::uint64_t animation, engine::Weak<PageAnimation> page,
                                          bool raiseLoadFinished) {
  co_await engine::wait_seconds(seconds);
  if (animation == latestAnimation_) IsPlayingAnimation = false;
  // The page may have been destroyed during the wait, so it is held weakly; the flag is static and
  // needs no page.
  if (PageAnimation* alive = page.get(); alive && raiseLoadFinished) alive->onLoadFinished.invoke();
}

void PageAnimation::reflect(engine::Reflection<PageAnimation>& r) {
  r.field("type", &PageAnimation::type)
      .field("inTweenType", &PageAnimation::inTweenType)
      .field("outTweenType", &PageAnimation::outTweenType)
      .field("duration", &PageAnimation::duration)
      .field("unloadOnChange", &PageAnimation::unloadOnChange)
      .field("objsToAnimation", &PageAnimation::objsToAnimation)
      .field("onLoadFinished", &PageAnimation::onLoadFinished)
      .method("Load", &PageAnimation::Load)
      .method("Unload", &PageAnimation::Unload);
}

}  // namespace MorvaneEssentials::UiNavigationManager
