/*
 * Opens, closes and queues dialogs, and builds them from prefab templates. A request makes a copy
 * under the dialogs container, marks it for destruction after closing and passes it to Load. Load
 * opens an immediate dialog at once and puts the others in the shared messagesQueue, whose front
 * is the one having its turn; LoadFromQueue does the opening for both kinds. Unload animates the
 * closing and, for a queued dialog, hands the turn to the next. The close and destroy callbacks
 * made here hold weak references, so they do nothing once their target is gone.
 */
#include "ui/dialogs/MessageController.h"

#include <algorithm>

#include "app/sound/SoundEffectsController.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/tween.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "ui/ScreenNotice.h"
#include "ui/dialogs/ToolTipHandler.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"

namespace Kavlo::Controllers {

using UiNavigationManager::NavigationManager;

// Plain pointers in order of arrival, with no ownership. The front dialog has its turn and stays
// in the queue until Unload removes it.
std::deque<MessageController*> MessageController::messagesQueue;
// Loaded once and shared by the dialogs, either by the first awake or by ShowAlertDialog when that
// comes earlier.
std::shared_ptr<const engine::Prefab> MessageController::_messageDialog;
std::shared_ptr<const engine::Prefab> MessageController::_toolTip;

namespace {

constexpr float kFadeInSeconds = 0.2f;
constexpr float kPopSeconds = 1.0f;
constexpr float kCloseSeconds = 0.3f;
constexpr float kRestoreScaleSeconds = 0.01f;
// Offsets from the resting scale, not scales themselves: a frame resting at (1, 1) pops in from
// (1.4, 1.2) and shrinks to (0.8, 0.8) on closing.
const engine::Vec2 kPopFrom{0.4f, 0.2f};
const engine::Vec2 kShrinkBy{0.2f, 0.2f};

// Dereferences the current engine, so it may be called only while one is running.
engine::Tweens& Tweens() { return engine::Engine::current()->tweens(); }

// Throws where find would give null, so callers can use the result directly and the error names
// both the template and the path.
engine::Node& Require(engine::Node& root, std::string_view path, std::string_view templatePath) {
  engine::Node* found = root.find(path);
  if (!found)
    throw engine::PrefabError(std::string(templatePath) + ": the dialog needs a node at \"" + std::string(path) + "\"");
  return *found;
}

template <class T>
T& RequireComponent(engine::Node& node, std::string_view templatePath) {
  T* found = node.get_component<T>();
  if (!found)
    throw engine::PrefabError(std::string(templatePath) + ": \"" + node.name() + "\" needs a " +
                              engine::readable_type_name(typeid(T)));
  return *found;
}

// The shop page belongs to the menu, which sits above the dialogs.
void OpenShopPage() {
  // TODO(menu merge): Project::Menu::Common::MenuController::ChangePage(MenuPage::Shop);
  engine::Log::warning("ShowNotEnoughCoin: the shop page is not connected in this build");
}

}  // namespace

// --- one dialog -------------------------------------------------------------------------

void MessageController::awake() {
  // Every scene's shell has a dialog; the first one active brings the shared templates in.
  if (!_messageDialog) _messageDialog = engine::Resources::instance().load<engine::Prefab>(MessageDialogTemplate);
  if (!_toolTip) _toolTip = engine::Resources::instance().load<engine::Prefab>(ToolTipTemplate);
  for (engine::ui::Button* button : closeButtons)
    if (button)
      button->on_click.connect(CloseAction(), this);
}

void MessageController::on_destroy() {
  // A pointer left in the queue would later have LoadFromQueue called on a destroyed dialog.
  std::erase(messagesQueue, this);
  NavigationItem::on_destroy();
}

// The animations act on this node. Without a dialogFrame the dialog's own node is scaled and there
// is no fade.
engine::Node& MessageController::Frame() const { return dialogFrame ? dialogFrame->node() : node(); }

void MessageController::Load() {
  if (showType == DialogShowType::ImmediatelyAboveOthers) {
    LoadFromQueue();
    return;
  }
  // A dialog that is already waiting or open keeps its place; a second entry would give it two
  // turns.
  if (std::find(messagesQueue.begin(), messagesQueue.end(), this) != messagesQueue.end()) return;
  messagesQueue.push_back(this);
  // Size 1 means nobody was ahead. If A is open and B arrives, the size is 2 and B waits for A's
  // Unload.
  if (messagesQueue.size() == 1) LoadFromQueue();
}

void MessageController::LoadFromQueue() {
  // Guards the resting scale below: a second opening during the pop would record the enlarged
  // frame as its normal size.
  if (_isOpen) return;
  _isOpen = true;
  NavigationItem::Load();
  node().set_active(true);

  engine::Node& frame = Frame();
  // Must be read before the frame is enlarged below, as both the pop and the later Unload measure
  // from it.
  dialogFrameScale = frame.transform().local_scale();
  if (openSoundEffect)
    Project::Common::Scripts::SoundEffectsController::PlayOneShot(openSoundEffect, OpenSoundVolume, true);

  engine::Tweens& tweens = Tweens();
  // Tweens are keyed by target, and the frame's node and the dialogFrame are separate targets, so
  // each is stopped on its own.
  tweens.kill(&frame);
  if (dialogFrame) {
    tweens.kill(dialogFrame);
    dialogFrame->alpha = 0;
    tweens.fade(*dialogFrame, 1, kFadeInSeconds);
  }
  frame.transform().set_local_scale(dialogFrameScale + kPopFrom);
  // The tween can outlast the dialog, hence the weak reference; onDialogLoaded fires when the pop
  // ends, one second after opening.
  tweens.scale(frame, dialogFrameScale, kPopSeconds)
      .set_ease(engine::Ease::OutElastic)
      .on_complete([self = engine::Weak<MessageController>(this)] {
        if (MessageController* dialog = self.get()) dialog->onDialogLoaded.invoke();
      });
  RefreshLayout();
}

void MessageController::Unload() {
  if (!_isOpen) return;  // a second tap on a closing dialog's button
  _isOpen = false;
  NavigationItem::Unload();

  engine::Node& frame = Frame();
  engine::Tweens& tweens = Tweens();
  // Stops a pop still running, which would otherwise pull the scale against the shrink.
  tweens.kill(&frame);
  if (dialogFrame) {
    tweens.kill(dialogFrame);
    tweens.fade(*dialogFrame, 0, kCloseSeconds).set_ease(engine::Ease::OutCirc);
  }
  const engine::Vec2 rest = dialogFrameScale;
  // The node stays active while it shrinks and fades; Deactivate hides it when the 0.3 seconds are
  // over.
  tweens.scale(frame, rest - kShrinkBy, kCloseSeconds)
      .set_ease(engine::Ease::OutCirc)
      .on_complete([self = engine::Weak<MessageController>(this)] {
        if (MessageController* dialog = self.get()) dialog->Deactivate();
      });
  // Back to its resting size for the next opening, once it is out of sight.
  tweens.scale(frame, rest, kRestoreScaleSeconds).set_delay(kCloseSeconds);

  // Only the queued dialog whose turn it is passes the turn on; closing an immediate one leaves
  // the queue alone. With A and B queued, closing A removes it and opens B at once, while A is
  // still fading out.
  if (showType != DialogShowType::ImmediatelyAboveOthers && !messagesQueue.empty() && messagesQueue.front() == this) {
    messagesQueue.pop_front();
    if (!messagesQueue.empty()) messagesQueue.front()->LoadFromQueue();
  }
}

// Also reachable by name through reflect.
void MessageController::Deactivate() { node().set_active(false); }

// Suits delayed calls and unload listeners, where the node may already have been destroyed by the
// time the callback runs.
Kavlo::Models::Function MessageController::DestroyAction(engine::Node& node) {
  return [target = engine::Weak<engine::Node>(&node)] {
    if (engine::Node* n = target.get()) n->destroy();
  };
}

Kavlo::Models::Function MessageController::CloseAction() {
  return [self = engine::Weak<MessageController>(this)] {
    if (MessageController* dialog = self.get()) dialog->Unload();
  };
}

void MessageController::RefreshLayout() {
  if (engine::ui::Screen* screen = engine::ui::Screen::current()) screen->layout();
}

void MessageController::MakeUnclosable() {
  // A close button may sit on the dialog's own node, where destroying the node would take the
  // whole dialog with it; there just the button component goes.
  for (engine::ui::Button* button : closeButtons) {
    if (!button) continue;
    if (&button->node() == &node())
      button->destroy();  // the backdrop stays, still keeping taps off the screen below
    else
      button->node().destroy();
  }
  // The pointers refer to buttons that were just destroyed.
  closeButtons.clear();
  canGoBack = false;
}

// --- alerts -----------------------------------------------------------------------------

void MessageController::ShowAlertDialog(const std::string& title, const std::string& message,
                                        ButtonDetails buttonDetails, std::shared_ptr<const engine::ui::Sprite> image,
                                        DialogShowType showType, bool canClose, bool showResourceBar,
                                        bool showSettingsButton, bool showPlusButton) {
  // A single button is the list form with one entry, so both overloads build the dialog in the
  // same way.
  std::vector<ButtonDetails> buttons;
  buttons.push_back(std::move(buttonDetails));
  ShowAlertDialog(title, message, std::move(buttons), std::move(image), showType, canClose, showResourceBar,
                  showSettingsButton, showPlusButton);
}

void MessageController::ShowAlertDialog(const std::string& title, const std::string& message,
                                        std::vector<ButtonDetails> buttonDetails,
                                        std::shared_ptr<const engine::ui::Sprite> image, DialogShowType showType,
                                        bool canClose, bool showResourceBar, bool showSettingsButton,
                                        bool showPlusButton) {
  engine::Node* container = Container("ShowAlertDialog");
  if (!container) return;
  // An alert can be asked for before any dialog has run awake, so the template is loaded here if
  // need be.
  if (!_messageDialog) _messageDialog = engine::Resources::instance().load<engine::Prefab>(MessageDialogTemplate);
  constexpr std::string_view kPath = MessageDialogTemplate;

  engine::Node& copy = _messageDialog->instantiate(container);
  if (copy.child_count() == 0) {
    copy.destroy();
    throw engine::PrefabError(std::string(kPath) + ": the root's first child carries the MessageController");
  }
  // The controller sits one level below the copied root, which is why the failures here and the
  // unload listener destroy copy and not dialogNode.
  engine::Node& dialogNode = copy.child(0);
  auto* dialog = dialogNode.get_component<MessageController>();
  if (!dialog) {
    copy.destroy();
    throw engine::PrefabError(std::string(kPath) + ": the root's first child carries the MessageController");
  }
  // Hidden while it is filled in, and afterwards until its turn: LoadFromQueue is what activates
  // it.
  dialogNode.set_active(false);
  // A missing node or component throws partway through; the half-built copy is destroyed before
  // the error goes on to the caller.
  try {
    engine::Node& box = Require(dialogNode, "Dialog", kPath);
    RequireComponent<engine::ui::Text>(Require(box, "Top/title", kPath), kPath).set_text(title);
    engine::Node& content = Require(box, "Content", kPath);
    // The children are taken by position: 0 is the text, 1 the holder of the image. The holder is
    // switched on only when an image is given.
    if (content.child_count() < 2) throw engine::PrefabError(std::string(kPath) + ": Content holds the text and the image");
    RequireComponent<engine::ui::Text>(content.child(0), kPath).set_text(message);
    if (image) {
      engine::Node& holder = content.child(1);
      if (holder.child_count() == 0) throw engine::PrefabError(std::string(kPath) + ": the image holder has no image");
      RequireComponent<engine::ui::Image>(holder.child(0), kPath).sprite = std::move(image);
      holder.set_active(true);
    }

    engine::Node& buttons = Require(box, "Buttons", kPath);
    engine::Node& sample = Require(buttons, "ButtonSample", kPath);
    // The first button is the answer the dialog suggests; the others, when the template has
    // a quieter style for them, take that.
    engine::Node* secondary = buttons.find(SecondaryButtonSample);
    bool first = true;
    for (ButtonDetails& details : buttonDetails) {
      // With three buttons, the first copies ButtonSample and the other two the secondary sample;
      // without a secondary one, all three copy ButtonSample.
      engine::Node& button = engine::instantiate(first || !secondary ? sample : *secondary, &buttons);
      first = false;
      button.set_name(details.buttonText);
      button.set_active(true);
      if (button.child_count() == 0) throw engine::PrefabError(std::string(kPath) + ": ButtonSample has no label");
      RequireComponent<engine::ui::Text>(button.child(0), kPath).set_text(details.buttonText);
      auto& clicks = RequireComponent<engine::ui::Button>(button, kPath).on_click;
      // Handlers brought along from the sample are dropped, so the button has just the ones
      // connected below.
      clicks.clear();
      // An empty callback is allowed and gives a button that merely closes the dialog, or does
      // nothing when closeDialog is false as well.
      if (details.onButtonClick) clicks.connect(std::move(details.onButtonClick));
      if (details.closeDialog)
        clicks.connect(dialog->CloseAction());
    }
    // The samples are hidden once the copies exist; they serve as patterns and are not answers
    // themselves.
    sample.set_active(false);
    if (secondary) secondary->set_active(false);
  } catch (...) {
    copy.destroy();
    throw;
  }

  // The settings from here on must be in place before Load, which reads showType and may open the
  // dialog at once.
  if (!canClose) dialog->MakeUnclosable();
  dialog->showType = showType;
  dialog->showResourceBar = showResourceBar;
  dialog->showSettingsButton = showSettingsButton;
  dialog->showPlusButton = showPlusButton;
  dialog->mustDestroyAfterUnload = true;
  dialog->onUnload.add_listener(DestroyAction(copy));

  dialog->Load();
  RefreshLayout();
  // Require has already found this node while filling the dialog, so the pointer is used without a
  // test.
  engine::Node& box = *dialogNode.find("Dialog");
  box.set_active(false);
  box.set_active(true);
}

// --- template dialogs -------------------------------------------------------------------

engine::Node* MessageController::Container(std::string_view what) {
  // Null when the scene has no container; the lack is logged under the caller's name, and callers
  // give up on what they wanted to show.
  engine::Node* container = NavigationManager::DialogsContainer();
  if (!container)
    engine::Log::error(std::string(what) + ": no dialogs container (the scene has no NavigationManager)");
  return container;
}

MessageController* MessageController::OpenTemplateDialog(std::string_view templatePath) {
  engine::Node* container = Container(templatePath);
  if (!container) return nullptr;
  engine::Node& copy = engine::instantiate_prefab(templatePath, container);
  auto* dialog = copy.get_component_in_children<MessageController>(true);
  if (!dialog) {
    copy.destroy();
    throw engine::PrefabError(std::string(templatePath) + ": the dialog needs a MessageController");
  }
  if (dialog->showType != DialogShowType::ImmediatelyAboveOthers) dialog->node().set_active(false);  // until its turn
  dialog->mustDestroyAfterUnload = true;
  // When the controller sits below the copied root, unloading has to remove that root too, or an
  // empty shell would stay in the container.
  if (&dialog->node() != &copy)
    dialog->onUnload.add_listener(DestroyAction(copy));
  dialog->Load();
  return dialog;
}

MessageController* MessageController::ShowCheckInternetConnection(Kavlo::Models::Function tryAgainAct,
                                                                  Kavlo::Models::Function exitAct) {
  MessageController* dialog = nullptr;
  // The dialog exists to offer a retry, so without a tryAgainAct only the passing icon appears and
  // the result is null.
  if (tryAgainAct) {
    dialog = OpenTemplateDialog(NoConnectionDialogTemplate);
    if (dialog) {
      if (dialog->actionBtn) dialog->actionBtn->on_click.connect(std::move(tryAgainAct));
      MorvaneEssentials::LoadingController::Hide();
      // The exit button is switched on only when the caller gave an action for it and the template
      // has the button.
      if (exitAct && dialog->exitBtn) {
        dialog->exitBtn->node().set_active(true);
        dialog->exitBtn->on_click.connect(std::move(exitAct));
      }
    }
  }
  // Shown with or without the dialog. The icon has no controller to close it, so a timer destroys
  // it.
  if (engine::Node* container = Container("ShowCheckInternetConnection")) {
    engine::Node& icon = engine::instantiate_prefab(NoConnectionIconTemplate, container);
    Tweens().delayed_call(NoConnectionIconSeconds, DestroyAction(icon));
  }
  engine::Log::error("ShowCheckInternetConnection");
  return dialog;
}

void MessageController::ShowNotEnoughCoin(const std::string& GADesignEventID, bool showDialog) {
  // Reported before the choice of display, so the event is sent for the toast as well as for the
  // dialog.
  Kavlo::Helpers::AnalyticsHelper::DesignEvent(GADesignEventID);
  if (!showDialog) {
    ShowToast(NotEnoughCoinText, NotEnoughCoinToastSeconds);
    return;
  }
  MessageController* dialog = OpenTemplateDialog(NotEnoughCoinDialogTemplate);
  // The dialog is null without a container, and a template may leave out the action button; in
  // both cases nothing is connected.
  if (dialog && dialog->actionBtn) dialog->actionBtn->on_click.connect(OpenShopPage);
}

void MessageController::reflect(engine::Reflection<MessageController>& r) {
  // The base class's fields come first, so a prefab can set them on a dialog as well.
  r.inherit<UiNavigationManager::NavigationItem>()
      .field("dialogFrame", &MessageController::dialogFrame)
      .field("onDialogLoaded", &MessageController::onDialogLoaded)
      .field("showType", &MessageController::showType)
      .field("openSoundEffect", &MessageController::openSoundEffect)
      .field("actionBtn", &MessageController::actionBtn)
      .field("exitBtn", &MessageController::exitBtn)
      .field("closeButtons", &MessageController::closeButtons)
      .method("Deactivate", &MessageController::Deactivate);
}

// Has to run before a template using these components is instantiated, since prefabs find them by
// these names.
void RegisterMessageComponents() {
  engine::register_component<ScreenNotice>("ScreenNotice");
  engine::register_component<MessageController>("MessageController");
  engine::register_component<ToolTipHandler>("ToolTipHandler");
  engine::register_component<TooltipPulse>("TooltipPulse");
}

}  // namespace Kavlo::Controllers
