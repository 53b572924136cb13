#pragma once
// One mini-game kind as a card: icon, name and colours, the lock with its level, difficulty
// bars, the free-try counter of a locked kind, and which of two actions a tap runs. The mini-games
// list and the challenge page both show kinds this way.
#include <cstdint>
#include <functional>
#include <string>

#include "backend/models/MiniGameTypeModel.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Controllers {

class GameCardController : public engine::Component {
 public:
  static constexpr const char* kIconFolder = "MiniGames/Icons/";
  static constexpr const char* kUnknownIcon = "MiniGames/Icons/Unknown";
  static constexpr const char* kEasyLabel = "ﻥﺎﺳﺁ";
  static constexpr const char* kNormalLabel = "ﻂﺳﻮﺘﻣ";
  static constexpr const char* kHardLabel = "ﺭﺍﻮﺷﺩ";
  static constexpr engine::Color kEasyBar{0, 1, 0, 1};
  static constexpr engine::Color kEasyDimBar{0, 0.8196f, 0, 0.4902f};
  static constexpr engine::Color kNormalBar{1, 0.8196f, 0.2392f, 1};
  static constexpr engine::Color kNormalDimBar{1, 0.8196f, 0.2392f, 0.4902f};
  static constexpr engine::Color kHardBar{1, 0, 0, 1};
  // A locked card is drawn at half strength.
  static constexpr float kLockedOpacity = 0.5f;

  engine::ui::Image* icon = nullptr;
  engine::ui::Text* name = nullptr;
  engine::ui::Text* level = nullptr;  // the unlock level on the lock
  engine::Node* tryNumber = nullptr;  // its first child shows the free tries
  engine::Node* lockObj = nullptr;
  engine::Node* dificulity = nullptr;      // child 0 holds the three bars, child 1 the label
  engine::ui::Panel* cardImage = nullptr;  // the card's gradient; the root's own panel when unset
  engine::Node* shine = nullptr;

  // Renders `data`. A tap runs `onClick` when the kind is unlocked or still has free tries,
  // otherwise `onClickLokedCard`; an absent action leaves the tap doing nothing.
  void setCardProperties(const Kavlo::Models::MiniGameTypeModel& data, std::function<void()> onClick,
                         std::function<void()> onClickLokedCard, bool isShiny);
  void SetLockProperties(bool isUnLocked, std::int32_t unLockLevel);

  // The tap target on the card's root.
  engine::ui::Button* CardButton() const;
  // The icon's resource path for a kind's name: the Unknown icon when the name is absent or has
  // no picture.
  static std::string IconPath(const std::optional<std::string>& kindName);

  static void reflect(engine::Reflection<GameCardController>& r);

 private:
  engine::ui::Panel* Card() const;
  void SetDifficulty(const std::optional<std::string>& difficulty);
  void SetTries(const Kavlo::Models::MiniGameTypeModel& data, std::int32_t freeTries);

  engine::Color _color1 = engine::Color::white();
  engine::Color _color2 = engine::Color::white();
};

}  // namespace Controllers
