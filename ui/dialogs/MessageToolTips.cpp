// Tooltips: a bubble with an arrow pointing at an element on the screen, placed once the
// bubble's size is known, and the tutorial marks they leave in the preference store.
#include <string>

#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/Helper.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/tween.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/dialogs/MessageController.h"
#include "ui/dialogs/ToolTipHandler.h"
#include "ui/dialogs/TooltipPlacement.h"

namespace Kavlo::Controllers {

namespace {

// Stored under the tutorial's key: 1 as soon as its tooltip is made, 2 once a tap has run its
// close action.
constexpr int kTutorialShown = 1;
constexpr int kTutorialDone = 2;
constexpr float kMoveSeconds = 0.5f;
constexpr float kBackdropFadeSeconds = 0.2f;
constexpr float kBackdropFadeDelay = 0.1f;
constexpr std::string_view kTutorialEventPrefix = "Tutorial2:";

// Climbs to the root and overwrites the find on the way, so the last canvas met, the outermost,
// wins. Null when no ancestor has one.
engine::Node* OutermostCanvas(engine::Node& node) {
  engine::Node* found = nullptr;
  for (engine::Node* n = &node; n; n = n->parent())
    if (n->get_component<engine::ui::Canvas>()) found = n;
  return found;
}

// The canvas tooltip positions are measured in: the home screen's, else the target's own.
engine::Node& ReferenceCanvas(engine::Node& target) {
  engine::SceneManager& scenes = target.engine().scene_manager();
  if (engine::Node* home = scenes.find_node(MessageController::ReferenceCanvasName)) return *home;
  // Reached only when the lookup by name returned null; searches below the roots of the loaded
  // scenes.
  for (engine::Scene* scene : scenes.loaded_scenes())
    for (engine::Node* root : scene->roots())
      if (engine::Node* home = root->find_descendant(MessageController::ReferenceCanvasName)) return *home;
  // With no canvas at all the target stands in for it, so the caller gets a node in every case.
  engine::Node* own = OutermostCanvas(target);
  return own ? *own : target;
}

// A node without a RectTransform counts as a point of size zero, so placement still works for it.
engine::Vec2 SizeOf(const engine::Node& node) {
  auto* rect = node.get_component<engine::ui::RectTransform>();
  return rect ? rect->size() : engine::Vec2{0, 0};
}

bool HasLinearLayout(const engine::Node& node) {
  return node.get_component<engine::ui::HorizontalLayoutGroup>() || node.get_component<engine::ui::VerticalLayoutGroup>();
}

// ShowToolTip and updatePosition index these children without checking again, so a custom prefab
// must pass here first.
void RequireToolTipLayout(engine::Node& copy, std::string_view templateName) {
  if (copy.child_count() < 2 || copy.child(0).child_count() == 0 || copy.child(1).child_count() == 0 ||
      !copy.child(0).child(0).get_component<engine::ui::Text>())
    throw engine::PrefabError(std::string(templateName) +
                              ": a tooltip holds the bubble (its text first) and the arrow holder (its arrow first)");
}

}  // namespace

// Makes the copy and fills it at once, but leaves its final place to updatePosition, because the
// bubble's size depends on the text set here. The returned node is therefore not yet in position.
engine::Node& MessageController::ShowToolTip(engine::Component& host, const std::string& text,
                                             engine::Node& whereToShowToolTip, engine::Node& container,
                                             bool isCloseble, Kavlo::Models::Function onCloseTutorial, bool isTutorial,
                                             std::optional<std::string> tutorialKey, bool topPosition,
                                             std::shared_ptr<const engine::Prefab> customToolTip) {
  engine::Node& canvas = ReferenceCanvas(whereToShowToolTip);
  // Measured in the reference canvas's own space, the one TooltipPlacement computes in.
  engine::Vec2 screenPos = canvas.transform().inverse_transform_point(whereToShowToolTip.transform().position());
  // Moves y from the pivot to the middle of the target: with the pivot at the top (1) and a height
  // of 100, y drops by 50. x is taken as it is.
  if (auto* rect = whereToShowToolTip.get_component<engine::ui::RectTransform>())
    screenPos.y -= (rect->pivot.y - 0.5f) * rect->size().y;

  // The standard template is loaded on first need and kept in a static for later tooltips; a
  // custom one skips the load.
  if (!customToolTip && !_toolTip) _toolTip = engine::Resources::instance().load<engine::Prefab>(ToolTipTemplate);
  const engine::Prefab& made = customToolTip ? *customToolTip : *_toolTip;
  engine::Node& copy = made.instantiate(&container);
  try {
    RequireToolTipLayout(copy, made.name());
  } catch (...) {
    copy.destroy();
    throw;
  }
  // Without a usable key nothing could be stored, so such a tooltip is treated as an ordinary one
  // and does not pulse.
  const bool tutorial = isTutorial && tutorialKey && !tutorialKey->empty();
  if (tutorial)
    engine::Preferences::device().set_int(*tutorialKey, kTutorialShown);
  else if (auto* pulse = copy.get_component<TooltipPulse>())
    pulse->set_enabled(false);

  if (!isCloseble) {
    // Climbs past row and column layouts, which would otherwise arrange the tooltip as one of
    // their items. If no other ancestor is left, the copy stays in the container.
    engine::Node* holder = whereToShowToolTip.parent();
    while (holder && HasLinearLayout(*holder)) holder = holder->parent();
    if (holder) copy.set_parent(holder, true);
  }
  RefreshLayout();  // placed once, so that moving the bubble's transform moves its rectangle

  engine::Node& bubble = copy.child(0);
  engine::Node& arrowHolder = copy.child(1);
  const engine::Vec2 targetWorld = whereToShowToolTip.transform().position();
  // Bubble and arrow both start on the target, so the later move makes them spring out from it.
  bubble.transform().set_position(targetWorld);
  arrowHolder.transform().set_position(targetWorld);
  bubble.child(0).get_component<engine::ui::Text>()->set_text(text);
  // The copy's own button and image are the backdrop, which only a closable tooltip uses.
  if (auto* button = copy.get_component<engine::ui::Button>()) button->set_enabled(isCloseble);
  if (auto* image = copy.get_component<engine::ui::Image>()) image->set_enabled(isCloseble);

  auto* handler = copy.get_component<ToolTipHandler>();
  if (!handler) handler = &copy.add_component<ToolTipHandler>();
  // The tooltip is held weakly because it may be gone by the time of the tap; the key is copied
  // because the action outlives this call. The caller's callback runs first, then the tooltip
  // closes, then the tutorial is reported and marked done.
  Kavlo::Models::Function onClick = [tip = engine::Weak<engine::Node>(&copy), onCloseTutorial = std::move(onCloseTutorial),
                                     tutorial, key = tutorialKey.value_or("")] {
    if (onCloseTutorial) onCloseTutorial();
    if (engine::Node* shown = tip.get()) CloseToolip(*shown);
    if (!tutorial) return;
    Kavlo::Helpers::AnalyticsHelper::DesignEvent(std::string(kTutorialEventPrefix) +
                                                 Kavlo::Helpers::Helper::underscoreToCamelCase(key));
    engine::Preferences::device().set_int(key, kTutorialDone);
  };
  // The copy is passed twice, as the tooltip and as its own backdrop. The routine receives weak
  // handles, since these nodes may be destroyed while it waits.
  host.start_routine(updatePosition(&canvas, &whereToShowToolTip, &copy, screenPos, topPosition, &copy, isCloseble,
                                    std::move(onClick)));
  return copy;
}

engine::Routine MessageController::updatePosition(engine::Weak<engine::Node> canvas,
                                                  engine::Weak<engine::Node> whereToShowToolTip,
                                                  engine::Weak<engine::Node> toolTip, engine::Vec2 screenPos,
                                                  bool topPosition, engine::Weak<engine::Node> toolTipback,
                                                  bool isCloseble, Kavlo::Models::Function OnClick) {
  // Two frames: one to lay the copy out, one for sizes that follow its text.
  co_await engine::end_of_frame();
  co_await engine::end_of_frame();
  engine::Node* tip = toolTip.get();
  engine::Node* target = whereToShowToolTip.get();
  engine::Node* reference = canvas.get();
  // Any of the three may have been destroyed during the two frames; then there is nothing left to
  // place.
  if (!tip || !target || !reference || tip->is_destroying()) co_return;

  engine::Node& bubble = tip->child(0);
  engine::Node& arrowHolder = tip->child(1);
  engine::Node& arrow = arrowHolder.child(0);
  const engine::Vec2 bubbleSize = SizeOf(bubble);
  const TooltipPlacement place =
      TooltipPlacement::Compute(screenPos, bubbleSize, SizeOf(*target).y, SizeOf(*reference), topPosition);
  // Below the target the arrow must point up from the bubble's upper edge: it turns by 180 degrees
  // and rises by the bubble's height plus 19, so by 119 for a bubble 100 high.
  if (place.below) {
    arrow.transform().set_local_rotation(180);
    if (auto* rect = arrow.get_component<engine::ui::RectTransform>())
      rect->set_anchored_position(rect->anchored_position() +
                                  engine::Vec2{0, bubbleSize.y + TooltipPlacement::ArrowFlipLift});
  }

  engine::Tweens& tweens = tip->engine().tweens();
  const engine::Transform& space = reference->transform();
  // The placement is in canvas space, while the move takes world positions, hence transform_point.
  tweens.move(bubble, space.transform_point(place.bubble), kMoveSeconds).set_ease(engine::Ease::OutBack);
  tweens.move(arrowHolder, space.transform_point(place.arrowHolder), kMoveSeconds).set_ease(engine::Ease::OutBack);
  if (engine::Node* back = toolTipback.get())
    if (auto* group = back->get_component<engine::ui::CanvasGroup>())
      tweens.fade(*group, 1, kBackdropFadeSeconds).set_delay(kBackdropFadeDelay);
  // The arrow holder takes the bubble's height, so the arrow's offset inside it fits the bubble's
  // edge.
  if (auto* holderRect = arrowHolder.get_component<engine::ui::RectTransform>())
    holderRect->size_delta = {0, bubbleSize.y};

  if (isCloseble) {
    // The tip is passed as the listener's owner, and the listener itself holds it only weakly.
    if (engine::Node* back = toolTipback.get())
      if (auto* button = back->get_component<engine::ui::Button>())
        button->on_click.connect(
            [tipNode = engine::Weak<engine::Node>(tip)] {
              if (engine::Node* n = tipNode.get()) CloseToolip(*n);
            },
            tip);
    co_return;
  }
  // A tooltip that has no backdrop to tap is closed through the target's own button, and the
  // handler makes sure that the action runs once.
  if (auto* button = target->get_component<engine::ui::Button>())
    if (auto* handler = tip->get_component<ToolTipHandler>()) handler->ListenTo(*button, std::move(OnClick));
}

// Detaches first, so the target's button keeps no listener for a tooltip that is going away.
void MessageController::CloseToolip(engine::Node& toolTip) {
  if (auto* handler = toolTip.get_component<ToolTipHandler>()) handler->Detach();
  toolTip.destroy();
}

}  // namespace Kavlo::Controllers
