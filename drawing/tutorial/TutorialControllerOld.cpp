/*
 * Runs one guided step at a time from a single set of member fields. ShowTutorial stores the
 * request there, then shows a tooltip at once or, for keys in blockList, waits out the delay and
 * lets ShowSpotlight build an overlay from a prefab. For types that take clicks the target
 * button's handlers are moved aside, and a tap on the target or the overlay leads through Dismiss
 * to DismissRoutine, which puts the handlers back, passes a target tap on and tears the overlay
 * down. Weak handles stand beside raw node pointers because nodes can be destroyed during the
 * waits.
 */
#include "drawing/tutorial/TutorialControllerOld.h"

#include <algorithm>
#include <stdexcept>

#include "backend/helpers/Helper.h"
#include "backend/helpers/PlatformServices.h"
#include "drawing/tutorial/SpotlightPlacement.h"
#include "engine/core/component_type.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"
#include "engine/core/scene_manager.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "engine/ui/world.h"
#include "ui/dialogs/MessageController.h"

namespace Kavlo::Controllers {

namespace {

using engine::ui::RectTransform;

engine::Node* ChildAt(engine::Node* node, std::size_t index) {
  if (!node || index >= node->children().size()) return nullptr;
  return node->children()[index];
}

void RefreshLayout() {
  if (engine::ui::Screen* screen = engine::ui::Screen::current()) screen->layout();
}

// Puts a node's pivot at `position` in its parent's centre-based space, keeping its size.
void PlaceAtCentreSpace(RectTransform& rt, engine::Vec2 position, engine::Vec2 pivot) {
  // Read before the anchors change: with both anchors on one point, size_delta alone sets the
  // size, so the old size has to be carried over into it.
  const engine::Vec2 size = rt.size();
  rt.anchor_min = rt.anchor_max = {0.5f, 0.5f};
  rt.pivot = pivot;
  rt.size_delta = size;
  rt.set_anchored_position(position);
}

// The overlay fades in and out unless its template brings animations of its own.
void EnsureAnimations(engine::Node& overlay) {
  using engine::ui::AnimatedProperty;
  auto* animator = overlay.get_component<engine::ui::Animator>();
  if (!animator) animator = &overlay.add_component<engine::ui::Animator>();
  const float fade = TutorialControllerOld::FadeSeconds;
  // Each clip is checked by name, so a template may bring just one of them. The fade lasts 0.25 s,
  // less than the 0.5 s DismissDelay, so a built-in fade-out ends before the overlay is destroyed.
  if (!animator->has_clip(std::string(TutorialControllerOld::ShowState)))
    animator->add_clip({std::string(TutorialControllerOld::ShowState), fade, false,
                        {{"", AnimatedProperty::Alpha, {{0.f, 0.f}, {fade, 1.f}}}}});
  if (!animator->has_clip(std::string(TutorialControllerOld::HideState)))
    animator->add_clip({std::string(TutorialControllerOld::HideState), fade, false,
                        {{"", AnimatedProperty::Alpha, {{0.f, 1.f}, {fade, 0.f}}}}});
}

}  // namespace

std::vector<std::string> TutorialControllerOld::activeTutorials;

void TutorialControllerOld::start() {
  if (engine::Engine* running = engine::Engine::current()) running->scene_manager().keep_across_loads(node());
}

void TutorialControllerOld::on_destroy() {
  // The delayed calls capture this as a raw pointer, so they must not outlive the component.
  if (engine::Engine* running = engine::Engine::current()) running->tweens().cancel_delayed_calls(this);
}

// Fills each collection only while it is empty, so repeated calls change nothing and a blockList
// set through reflection replaces the default one.
void TutorialControllerOld::EnsureBuiltInSteps() {
  if (tutorials2.empty()) {
    tutorials2.emplace("change_avatar", Kavlo::Models::TutorialModel("آواتارت رو تغییر بده", "", ""));
    tutorials2.emplace("ranking", Kavlo::Models::TutorialModel(" اینجا ببین چندم شدی", "", ""));
    tutorials2.emplace("free_coin", Kavlo::Models::TutorialModel("سکه رایگان بگیر", "", ""));
    tutorials2.emplace("change_name", Kavlo::Models::TutorialModel("نام رو اینجا تغییر بده", "", ""));
    tutorials2.emplace("change_pen", Kavlo::Models::TutorialModel("قلم های رنگی خفن اینجاست!", "", ""));
  }
  if (blockList.empty()) blockList.emplace_back(WelcomeKey);
}

engine::Node& TutorialControllerOld::CanvasNode() {
  engine::Node* canvas = engine::Engine::current()->scene_manager().find_node(CanvasName);
  if (!canvas) throw std::runtime_error("the guided steps need a node named \"Canvas\"");
  return *canvas;
}

void TutorialControllerOld::ShowTutorial(engine::Node* container_, engine::Node* item_in, Type type_,
                                         const std::string& tutorialKey_, Kavlo::Models::Function onClick_,
                                         bool showHand_, float delay, Kavlo::Models::Function onCloseTutorial_,
                                         float backAlpha_) {
  EnsureBuiltInSteps();
  container = container_;
  item = item_in;
  item_ = item_in;
  type = type_;
  tutorialKey = tutorialKey_;
  onClick = std::move(onClick_);
  showHand = showHand_;
  onCloseTutorial = std::move(onCloseTutorial_);
  backAlpha = backAlpha_;
  clicked = false;

  // A key needs an entry in tutorials2 to show at all; an unknown one ends here, with the fields
  // already overwritten and no callback run.
  auto step = tutorials2.find(tutorialKey);
  if (step == tutorials2.end()) return;
  selectedTutorial = step->second;

  // Off the block list, the tooltip appears at once: delay, type and backAlpha play no part, and
  // the target need not be a button.
  if (std::find(blockList.begin(), blockList.end(), tutorialKey) == blockList.end()) {
    ShowToolTip();
    return;
  }
  // Checked now, not after the delay: a wrong call fails where it was made.
  if (type != Type::NoClick) {
    if (!item) throw std::invalid_argument(std::string(NullItemError));
    if (!item->get_component<engine::ui::Button>()) throw std::invalid_argument(std::string(NotAButtonError));
  }
  // The blocker spans the wait and one second more: with a delay of 0.5 the spotlight comes at 0.5
  // and the blocker goes at 1.5.
  engine::Node& blocker = engine::instantiate_prefab(BlockerTemplate, &CanvasNode());
  blocker_ = &blocker;
  auto& tweens = engine::Engine::current()->tweens();
  engine::Weak<engine::Node> weakBlocker(&blocker);
  tweens.delayed_call(delay + BlockerExtraSeconds, [weakBlocker] {
    if (auto* b = weakBlocker.get()) b->destroy();
  }, this);
  // ShowSpotlight reads the member fields when the delay ends, not now, so they must keep this
  // request's values until then.
  tweens.delayed_call(delay, [this] { ShowSpotlight(); }, this);
}

void TutorialControllerOld::ShowToolTip() {
  if (!item) return;
  engine::Node& parent = container ? *container : (item->parent() ? *item->parent() : *item);
  MessageController::ShowToolTip(*this, selectedTutorial->title, *item, parent, /*isCloseble=*/false,
                                 onCloseTutorial, /*isTutorial=*/true, tutorialKey,
                                 /*topPosition=*/tutorialKey != BelowTargetKey);
}

void TutorialControllerOld::ShowSpotlight() {
  if (item && !item_.get()) item = nullptr;  // the target went while the step waited
  Kavlo::Helpers::PlatformServices::Analytics().design_event(
      "Tutorial:" + Kavlo::Helpers::Helper::underscoreToCamelCase(tutorialKey));
  engine::Node& canvas = CanvasNode();
  tutorial = &engine::instantiate_prefab(SpotlightTemplate, &canvas);
  tutorial_ = tutorial;
  EnsureAnimations(*tutorial);

  // Children are found by position, so the template's order matters: 0 holds the background, 1 is
  // the hand, 2 the panel with title and description, 3 the arrow. A missing one is skipped.
  if (auto* background = ChildAt(ChildAt(tutorial, 0), 0))
    if (auto* graphic = background->get_component<engine::ui::Graphic>())
      graphic->color = graphic->color.with_alpha(backAlpha);
  engine::Node* panel = ChildAt(tutorial, 2);
  if (auto* title = ChildAt(panel, 0) ? ChildAt(panel, 0)->get_component<engine::ui::Text>() : nullptr)
    title->set_text(selectedTutorial->title);
  if (auto* description = ChildAt(panel, 1) ? ChildAt(panel, 1)->get_component<engine::ui::Text>() : nullptr)
    description->set_text(selectedTutorial->description);
  RefreshLayout();

  engine::Node* hand = ChildAt(tutorial, 1);
  engine::Node* arrow = ChildAt(tutorial, 3);
  if (hand) hand->set_active(item && showHand);
  if (arrow) arrow->set_active(type == Type::OptionalClick);

  if (item) {
    // The target draws, and takes taps, above the overlay.
    if (!item->get_component<engine::ui::Canvas>()) {
      // Only a canvas made here is remembered in addedCanvas_, so dismissal leaves one the target
      // already had.
      auto& own = item->add_component<engine::ui::Canvas>();
      own.override_sorting = true;
      const auto* overlayCanvas = tutorial->get_component<engine::ui::Canvas>();
      own.sorting_order = (overlayCanvas ? overlayCanvas->sorting_order : 0) + TargetSortingAbove;
      addedCanvas_ = &own;
    }
    engine::Weak<engine::Node> weakTutorial(tutorial);
    // Places the panel again after 0.1 s, in case the target moved since the first placement
    // below. The weak handle ties the call to this overlay, and clicked keeps it from shifting one
    // that is fading out.
    engine::Engine::current()->tweens().delayed_call(PanelDelay, [this, weakTutorial] {
      if (weakTutorial.get() && !clicked) PlacePanel();
    }, this);
  }

  if (type != Type::NoClick) TakeTargetClicks(*item->get_component<engine::ui::Button>());
  // With ForceClick only the target ends the step; OptionalClick and NoClick let the overlay's own
  // button end it.
  if (type != Type::ForceClick)
    if (auto* own = tutorial->get_component<engine::ui::Button>())
      own->on_click.connect([this] { Dismiss(/*onTarget=*/false); }, this);
  engine::ui::play_clip(*tutorial, std::string(ShowState));
  PlacePanel();
}

void TutorialControllerOld::TakeTargetClicks(engine::ui::Button& button) {
  // Both handler sets move out, so a tap reaches Dismiss alone until DismissRoutine moves them
  // back. Fresh objects replace the moved-from ones, whose state should not be relied on.
  originalClickEvent = ClickEvent{std::move(button.on_click), std::move(button.on_click_in_scene)};
  button.on_click = base::Signal<>{};
  button.on_click_in_scene = engine::SceneEvent{};
  button.on_click.connect([this] { Dismiss(/*onTarget=*/true); }, this);
}

void TutorialControllerOld::PlacePanel() {
  engine::Node* target = item_.get();
  if (!tutorial_.get() || !target) return;
  RefreshLayout();
  auto* canvasRt = CanvasNode().get_component<RectTransform>();
  auto* targetRt = target->get_component<RectTransform>();
  if (!canvasRt || !targetRt) return;
  const auto& drawn = targetRt->screen_rect();
  // Pivot y counts up from the bottom edge while screen y grows downward, hence 1 - pivot.y: a
  // rect at y 100, 40 high, with pivot 0.25 gives 130.
  const engine::Vec2 pivotOnScreen{drawn.x + drawn.w * targetRt->pivot.x, drawn.y + drawn.h * (1 - targetRt->pivot.y)};
  const engine::Vec2 targetInCanvas = canvasRt->screen_to_local(pivotOnScreen);
  engine::Node* panel = ChildAt(tutorial, 2);
  auto* panelRt = panel ? panel->get_component<RectTransform>() : nullptr;
  const float panelHeight = panelRt ? panelRt->size().y : 0;
  const auto placed = SpotlightPlacement::Compute(targetInCanvas, targetRt->size().y, targetRt->pivot.y, panelHeight,
                                                  canvasRt->size().y);
  if (engine::Node* hand = ChildAt(tutorial, 1))
    if (auto* rt = hand->get_component<RectTransform>()) PlaceAtCentreSpace(*rt, placed.hand, {0.5f, 1});
  if (panelRt) PlaceAtCentreSpace(*panelRt, {0, placed.panelY}, {0.5f, 1});
  if (type == Type::OptionalClick)
    if (engine::Node* arrow = ChildAt(tutorial, 3))
      if (auto* rt = arrow->get_component<RectTransform>())
        PlaceAtCentreSpace(*rt, {placed.hand.x, placed.arrowY}, {0.5f, 1});
  RefreshLayout();
}

void TutorialControllerOld::Dismiss(bool onTarget) {
  // Target and overlay can both be tapped during the fade, so only the first tap starts the
  // teardown.
  if (clicked) return;
  clicked = true;
  if (auto* overlay = tutorial_.get()) engine::ui::play_clip(*overlay, std::string(HideState));
  start_routine(DismissRoutine(onTarget));
}

engine::Routine TutorialControllerOld::DismissRoutine(bool onTarget) {
  co_await engine::wait_seconds(DismissDelay);
  engine::ui::Button* button = nullptr;
  if (engine::Node* target = item_.get()) button = target->get_component<engine::ui::Button>();
  // Handlers go back before press(), so the passed-on tap runs the button's own actions instead of
  // Dismiss. A tap on the overlay restores them without pressing.
  if (type != Type::NoClick && button && originalClickEvent) {
    button->on_click = std::move(originalClickEvent->on_click);
    button->on_click_in_scene = std::move(originalClickEvent->on_click_in_scene);
    originalClickEvent.reset();
    if (onTarget) button->press();
  }
  if (onCloseTutorial) onCloseTutorial();
  if (auto* overlay = tutorial_.get()) overlay->destroy();
  if (auto* added = addedCanvas_.get()) added->destroy();
  tutorial = nullptr;
  addedCanvas_.reset();
}

void TutorialControllerOld::reflect(engine::Reflection<TutorialControllerOld>& r) {
  r.field("blockList", &TutorialControllerOld::blockList).field("backAlpha", &TutorialControllerOld::backAlpha);
}

void RegisterTutorialComponents() {
  engine::register_component<TutorialControllerOld>("TutorialControllerOld");
}

}  // namespace Kavlo::Controllers
