#pragma once
// Dialogs, tooltips, toasts and the small attention marks every screen shows. The component
// sits on each dialog (a navigation item: the back key closes it, it decides the bars); the
// static operations are the one service screens show their messages through.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/prefab.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/dialogs/ButtonDetails.h"
#include "ui/dialogs/Function.h"
#include "ui/navigation/NavigationItem.h"

namespace Kavlo::Controllers {

class MessageController : public UiNavigationManager::NavigationItem {
 public:
  static constexpr std::string_view MessageDialogTemplate = "MessageDialog";
  static constexpr std::string_view SecondaryButtonSample = "SecondarySample";
  static constexpr std::string_view ToolTipTemplate = "Common/Tooltip";
  static constexpr std::string_view NoConnectionDialogTemplate = "Common/NoConnectionDialog";
  static constexpr std::string_view NoConnectionIconTemplate = "Common/No_Connection_Icon";
  static constexpr std::string_view NotEnoughCoinDialogTemplate = "Common/NotEnoughCoinDialog";
  static constexpr std::string_view RedMarkTemplate = "Common/RedMark";
  static constexpr std::string_view RedMarkName = "RedMark(Clone)";
  static constexpr std::string_view WarningMessageTemplate = "Common/WarningMessage";
  static constexpr std::string_view ToastTemplate = "Common/Toast";
  static constexpr std::string_view ReferenceCanvasName = "HomeCanvas";
  static constexpr std::string_view NotEnoughCoinText = "اینقدر سکه نداری که!";
  static constexpr std::int32_t NotEnoughCoinToastSeconds = 3;
  static constexpr float NoConnectionIconSeconds = 3;
  static constexpr float OpenSoundVolume = 0.8f;

  engine::ui::CanvasGroup* dialogFrame = nullptr;
  engine::SceneEvent onDialogLoaded;
  DialogShowType showType = DialogShowType::ImmediatelyAboveOthers;
  static std::deque<MessageController*> messagesQueue;
  std::shared_ptr<const engine::audio::AudioClip> openSoundEffect;
  engine::ui::Button* actionBtn = nullptr;
  engine::ui::Button* exitBtn = nullptr;
  // The buttons of the template that close the dialog (its close button, the dimmed backdrop).
  std::vector<engine::ui::Button*> closeButtons;
  engine::Vec2 dialogFrameScale{1, 1};

  // --- dialogs ---
  static void ShowAlertDialog(const std::string& title, const std::string& message, ButtonDetails buttonDetails,
                              std::shared_ptr<const engine::ui::Sprite> image = nullptr,
                              DialogShowType showType = DialogShowType::ImmediatelyAboveOthers, bool canClose = true,
                              bool showResourceBar = true, bool showSettingsButton = false,
                              bool showPlusButton = false);
  static void ShowAlertDialog(const std::string& title, const std::string& message,
                              std::vector<ButtonDetails> buttonDetails,
                              std::shared_ptr<const engine::ui::Sprite> image = nullptr,
                              DialogShowType showType = DialogShowType::ImmediatelyAboveOthers, bool canClose = true,
                              bool showResourceBar = true, bool showSettingsButton = false,
                              bool showPlusButton = false);
  // The no-connection dialog (only when `tryAgainAct` is given) and, always, the icon.
  static MessageController* ShowCheckInternetConnection(Kavlo::Models::Function tryAgainAct = {},
                                                        Kavlo::Models::Function exitAct = {});
  static void ShowNotEnoughCoin(const std::string& GADesignEventID, bool showDialog);
  static void ClearQueue() { messagesQueue.clear(); }

  // --- messages over the screen ---
  static void ShowToast(std::string_view message, std::int32_t sec);
  static void ShowWarningMessage(engine::Node& container, const std::string& text, float duration,
                                 std::int32_t fontSize);
  static void ShowRedMark(engine::Node& target, std::int32_t padding, bool isAnimated);
  static void RemoveRedMark(engine::Node& target);

  // --- tooltips ---
  static engine::Node& ShowToolTip(engine::Component& host, const std::string& text, engine::Node& whereToShowToolTip,
                                   engine::Node& container, bool isCloseble, Kavlo::Models::Function onCloseTutorial = {},
                                   bool isTutorial = false, std::optional<std::string> tutorialKey = std::nullopt,
                                   bool topPosition = true,
                                   std::shared_ptr<const engine::Prefab> customToolTip = nullptr);
  // Places the tooltip once its sizes are known (two frames after it was made).
  static engine::Routine updatePosition(engine::Weak<engine::Node> canvas, engine::Weak<engine::Node> whereToShowToolTip,
                                        engine::Weak<engine::Node> toolTip, engine::Vec2 screenPos, bool topPosition,
                                        engine::Weak<engine::Node> toolTipback, bool isCloseble,
                                        Kavlo::Models::Function OnClick);
  static void CloseToolip(engine::Node& toolTip);

  // --- this dialog ---
  void Load() override;
  void Unload() override;
  void Deactivate();
  bool IsOpen() const { return _isOpen; }

  void awake() override;
  void on_destroy() override;

  static void reflect(engine::Reflection<MessageController>& r);

 private:
  void LoadFromQueue();
  // Actions that outlive what they act on safely: destroying a node, closing this dialog.
  static Kavlo::Models::Function DestroyAction(engine::Node& node);
  Kavlo::Models::Function CloseAction();
  // Lays the screen out now, so what was filled or placed this frame has its sizes and place.
  static void RefreshLayout();
  engine::Node& Frame() const;
  // Removes the ways to close the dialog other than its own buttons.
  void MakeUnclosable();
  static engine::Node* Container(std::string_view what);
  static MessageController* OpenTemplateDialog(std::string_view templatePath);

  static std::shared_ptr<const engine::Prefab> _messageDialog;
  static std::shared_ptr<const engine::Prefab> _toolTip;
  bool _isOpen = false;
};

// The dialog and tooltip components, and the notice the toast is drawn with, for prefabs.
void RegisterMessageComponents();

}  // namespace Kavlo::Controllers
