#pragma once
// One medal: a mini-game medal (its level sprite, the kind's colours and icon, a badge for levels
// beyond the last sprite, and a tooltip naming the challenge and level on a tap) or an image
// medal (a picture by address with a badge counting the wins after the first).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/models/MiniGameTypeModel.h"
#include "backend/models/RewardModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Controllers {

class MedalController : public engine::Component {
 public:
  static constexpr std::string_view TemplatePath = "Common/Medal";
  static constexpr std::string_view FirstInChallenge = "اول شدن در چالش ";
  static constexpr std::string_view LevelOpen = "   <color=blue> سطح ";
  static constexpr std::string_view LevelClose = "</color>";
  static constexpr std::string_view KindIconFolder = "MiniGames/Icons/";
  // Shown for a kind whose own icon is not among the resources.
  static constexpr std::string_view UnknownKindIcon = "MiniGames/Icons/Unknown";
  static constexpr std::string_view FallbackKindIcon = "UI/Icons/trophy";

  // The medal's picture: a level sprite or the picture by address.
  engine::ui::Image* icon = nullptr;
  // The level sprites, lowest level first.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> medals;
  // The badge; its first child is the number.
  engine::Node* count = nullptr;
  // The corner that names the mini-game kind: its gradient and, in its first child, the icon.
  engine::ui::Panel* kindCorner = nullptr;
  engine::ui::Image* kindIcon = nullptr;

  // Renders `medal`; a mini-game medal's tap shows its tooltip in `container`.
  void SetMedalProperties(const ::Models::MedalModel& medal, engine::Node* container);

  // The mini-game medal's tooltip for a kind's title and a level.
  static std::string TooltipText(const std::string& persianTitle, std::int32_t level);
  // Which level sprite a level shows (from 0) and the number on the badge (0: no badge).
  struct LevelShown {
    std::size_t sprite = 0;
    std::int32_t badge = 0;
  };
  static LevelShown ForLevel(std::int32_t level, std::size_t spriteCount);

  const std::string& TooltipShown() const { return _tooltip; }

  void awake() override;
  static void reflect(engine::Reflection<MedalController>& r);

 private:
  void ShowBadge(std::int32_t number);
  void ShowTooltip();
  void RenderMiniGameMedal(const ::Models::MedalModel& medal);
  void RenderImageMedal(const ::Models::MedalModel& medal);

  engine::Weak<engine::Node> _container;
  std::string _tooltip;  // empty: a tap shows nothing
};

// The medal component, for prefabs.
void RegisterMedalComponents();

}  // namespace Controllers
