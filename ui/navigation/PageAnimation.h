#pragma once
// The in and out animation of a page: a fade of the page's canvas group with a slide or a scale
// of chosen nodes, or a subclass's own animation. While one plays, going back is ignored.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/easing.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"

namespace engine::ui {
class CanvasGroup;
}

namespace MorvaneEssentials::UiNavigationManager {

enum class AnimationType { Fade = 0, SlideFromRight = 1, SlideFromLeft = 2, SlideUp = 3, ScaleDown = 4, Custom = 5 };

class PageAnimation : public engine::Component {
 public:
  static constexpr const char* kLoadCustomMissing = "Inherit from PageAnimation and override the LoadCustom method.";
  static constexpr const char* kUnloadCustomMissing =
      "Inherit from PageAnimation and override the UnloadCustom method.";
  static constexpr float kSlide = 60;
  static constexpr float kSlideUp = 100;
  static constexpr float kScaleUp = 1.2f;

  AnimationType type = AnimationType::Fade;
  engine::Ease inTweenType = engine::Ease::OutBack;
  engine::Ease outTweenType = engine::Ease::InBack;
  float duration = 0.3f;
  bool unloadOnChange = false;
  // Shared by every page: true until the latest animation's duration has passed.
  static inline bool IsPlayingAnimation = false;
  std::vector<engine::Node*> objsToAnimation;
  engine::SceneEvent onLoadFinished;
  std::vector<engine::Vec2> positions;

  void Load();
  void Unload();
  virtual void LoadCustom();
  virtual void UnloadCustom();

  void awake() override;

  static void reflect(engine::Reflection<PageAnimation>& r);

 private:
  void CapturePositions();
  engine::Vec2 RestingPosition(std::size_t index) const;
  engine::ui::CanvasGroup& Group();
  void Animate(bool in);
  // Clears IsPlayingAnimation after `seconds` unless a later animation started meanwhile.
  void HoldBackFor(float seconds, bool raiseLoadFinished);
  static engine::Routine ClearAfter(float seconds, std::uint64_t animation, engine::Weak<PageAnimation> page,
                                    bool raiseLoadFinished);

  static inline std::uint64_t latestAnimation_ = 0;
};

}  // namespace MorvaneEssentials::UiNavigationManager
