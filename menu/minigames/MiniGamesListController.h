#pragma once
// The mini-games page: the catalogue as sections by brain type, each holding its kinds' game
// cards; a tap on a playable card offers the difficulties, a tap on a locked one explains the
// lock and offers a paid try or the shop's accelerators. Starting asks the back end to record
// the try (and charge it), then charges the top bar, counts the try and tells the player.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "backend/models/MiniGameTypeModel.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "menu/shop/ShopController.h"
#include "ui/dialogs/MessageController.h"

namespace Kavlo::Controllers {

class MiniGamesListController : public engine::Component {
 public:
  static constexpr const char* kFocusTitle = "ﺰﮐﺮﻤﺗ";
  static constexpr const char* kCalculationTitle = "ﺕﺎﺒﺳﺎﺤﻣ";
  static constexpr const char* kMemoryTitle = "ﻪﻈﻓﺎﺣ";
  static constexpr const char* kVisualTitle = "ﯼﺭﺍﺪﯾﺩ";
  static constexpr const char* kLockCaptionStart = "برای باز کردن این بازی باید به سطح ";
  static constexpr const char* kLockCaptionEnd = " برسید.\nبرای بیشتر شدن سرعت افزایش سطح از شتاب دهنده استفاده کنید.";
  static constexpr const char* kTryIt = "<b> ﻦﮐ ﻥﺎﺤﺘﻣﺍ</b>";
  static constexpr const char* kChooseDifficulty = "سختی بازی را انتخاب کن";
  static constexpr const char* kNotEnoughCoinEvent = "TryLockedGames";
  static constexpr const char* kResourceItem = "Undefined";
  // What the player is told once the back end has the start: the games themselves come later.
  static constexpr const char* kStartedText =
      "نوبتت ثبت شد! این بازی در به‌روزرسانی بعدی ترامزو باز می‌شود؛ "
      "آماده "
      "باش.";
  static constexpr const char* kStartedButton = "باشه";
  static constexpr const char* kStartFailedText = "شروع بازی ناموفق بود؛ دوباره امتحان کن.";
  static constexpr float kShopScrollDelaySeconds = 1;

  engine::Node* container = nullptr;  // where the difficulty tooltip goes
  ShopController* shopController = nullptr;
  engine::Node* objMiniGameListContainer = nullptr;
  // Section template: child 0 the header (its child 0 the title), child 1 holds the cards.
  engine::Node* brainTypeItem = nullptr;
  std::shared_ptr<const engine::Prefab> miniGameItem;
  MessageController* lockGameDialog = nullptr;
  engine::ui::Text* dialogTitle = nullptr;
  engine::ui::Text* dialogCap = nullptr;
  engine::ui::Button* dialogPlayBtn = nullptr;
  engine::ui::Button* dialogBuyAcc = nullptr;
  // Its child 0 holds the prompt (child 0) and the three difficulty buttons (children 1, 2, 3).
  std::shared_ptr<const engine::Prefab> toolTip;
  engine::ui::Button* shopBtn = nullptr;

  // Builds the list from the session's catalogue; runs whenever the page is shown.
  void RenderMiniGamesList();
  void OpenGameLockDialog(const Kavlo::Models::MiniGameTypeModel& kind);
  // The difficulty choice at `item` (a card); each difficulty starts the kind at `costToPlay`.
  void OpenDifficultyTooltip(engine::Node& item, std::int32_t kindId, std::int32_t brainType, std::int32_t costToPlay);
  // `toolTip` is the open difficulty choice, closed first (null when there is none).
  void StartMiniGame(engine::Node* toolTip, std::int32_t kindId, std::int32_t brainType, std::int32_t costToPlay);

  static std::string BrainTypeTitle(std::int32_t brainType);
  static std::string LockCaption(std::int32_t unlockLevel);

  void on_enable() override;
  static void reflect(engine::Reflection<MiniGamesListController>& r);

 private:
  void AddCard(engine::Node& section, const Kavlo::Models::MiniGameTypeModel& kind);
  void Started(const Kavlo::Models::MiniGameTypeModel& reply, std::int32_t costToPlay);
  static engine::Routine ScrollShopToEnd(engine::Weak<ShopController> shop);

  std::map<std::int32_t, engine::Weak<engine::Node>> _cards;  // the shown card of each kind, by id
};

}  // namespace Kavlo::Controllers
