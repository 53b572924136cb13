#pragma once
// Points new players at menu features one step at a time: a tooltip that waits for a tap on
// the target, or, for the keys on the block list, a full-screen spotlight with a title, a
// description and a pointing hand, through which only the target (or the overlay) can be
// tapped. The caller decides which step to offer; this only shows it and reports its end.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/signal.h"
#include "drawing/tutorial/TutorialModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "ui/dialogs/Function.h"

namespace engine::ui {
class Button;
class Canvas;
}  // namespace engine::ui

namespace Kavlo::Controllers {

class TutorialControllerOld : public engine::Component {
 public:
  enum class Type { ForceClick = 0, OptionalClick = 1, NoClick = 2 };

  static constexpr std::string_view BlockerTemplate = "Common/emptyObject";
  static constexpr std::string_view SpotlightTemplate = "Common/tutorial_spot_light";
  static constexpr std::string_view CanvasName = "Canvas";
  static constexpr std::string_view ShowState = "tutorial_show";
  static constexpr std::string_view HideState = "tutorial_hide";
  static constexpr std::string_view WelcomeKey = "welcome";
  static constexpr std::string_view BelowTargetKey = "choose_mini_game";
  static constexpr std::string_view NullItemError = "The item can not be null with this type";
  static constexpr std::string_view NotAButtonError = "item must be a button";
  static constexpr int TargetSortingAbove = 2;  // over the overlay's own canvas
  static constexpr float PanelDelay = 0.1f;
  static constexpr float DismissDelay = 0.5f;
  static constexpr float FadeSeconds = 0.25f;
  static constexpr float BlockerExtraSeconds = 1;

  // What a target's button did before the overlay took its taps.
  struct ClickEvent {
    base::Signal<> on_click;
    engine::SceneEvent on_click_in_scene;
  };

  std::map<std::string, Kavlo::Models::TutorialModel> tutorials;
  std::map<std::string, Kavlo::Models::TutorialModel> tutorials2;
  std::vector<std::string> blockList;
  static std::vector<std::string> activeTutorials;
  std::optional<Kavlo::Models::TutorialModel> selectedTutorial;
  std::optional<ClickEvent> originalClickEvent;
  Kavlo::Models::Function onClick;
  Kavlo::Models::Function onCloseTutorial;
  engine::Node* tutorial = nullptr;
  engine::Node* container = nullptr;
  std::string tutorialKey;
  engine::Node* item = nullptr;
  Type type = Type::OptionalClick;
  bool showHand = true;
  bool clicked = false;
  float backAlpha = 0.7f;

  // Raises std::invalid_argument for a spotlight step of type ForceClick or OptionalClick
  // without a target or with a target that is not a button.
  void ShowTutorial(engine::Node* container, engine::Node* item, Type type, const std::string& tutorialKey,
                    Kavlo::Models::Function onClick, bool showHand, float delay,
                    Kavlo::Models::Function onCloseTutorial, float backAlpha);

  void start() override;
  void on_destroy() override;

  static void reflect(engine::Reflection<TutorialControllerOld>& r);

 private:
  void EnsureBuiltInSteps();
  void ShowToolTip();
  void ShowSpotlight();
  void TakeTargetClicks(engine::ui::Button& button);
  void PlacePanel();
  void Dismiss(bool onTarget);
  engine::Routine DismissRoutine(bool onTarget);
  engine::Node& CanvasNode();

  engine::Weak<engine::Node> blocker_;
  engine::Weak<engine::Node> item_;
  engine::Weak<engine::Node> tutorial_;
  engine::Weak<engine::Component> addedCanvas_;
};

// The tutorial component, for prefabs.
void RegisterTutorialComponents();

}  // namespace Kavlo::Controllers
