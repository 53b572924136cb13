/*
 * Shows one medal in either of two forms: a mini-game medal, whose picture depends on its level,
 * or a medal with a downloaded picture. SetMedalProperties clears the tooltip and badge, then
 * picks the form by the medal's game number. Only the mini-game form writes a tooltip, and a click
 * shows it over the container given with the medal. The same view can be given another medal
 * later, so each form also undoes what the other changed.
 */
#include "menu/medals/MedalController.h"

#include <algorithm>

#include "app/images/RemoteImage.h"
#include "backend/helpers/Helper.h"
#include "engine/core/component_type.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "ui/dialogs/MessageController.h"

namespace Controllers {
namespace {

// Tries the kind's own icon, then the one for unknown kinds, then the last fallback. The result is
// null if none of them loads.
std::shared_ptr<const engine::ui::Sprite> KindIconSprite(const std::optional<std::string>& kindName) {
  auto& resources = engine::Resources::instance();
  if (kindName && !kindName->empty())
    if (auto own = resources.try_load<engine::ui::Sprite>(std::string(MedalController::KindIconFolder) + *kindName))
      return own;
  if (auto unknown = resources.try_load<engine::ui::Sprite>(MedalController::UnknownKindIcon)) return unknown;
  return resources.try_load<engine::ui::Sprite>(MedalController::FallbackKindIcon);
}

}  // namespace

std::string MedalController::TooltipText(const std::string& persianTitle, std::int32_t level) {
  return std::string(FirstInChallenge) + persianTitle + std::string(LevelOpen) + std::to_string(level) +
         std::string(LevelClose);
}

MedalController::LevelShown MedalController::ForLevel(std::int32_t level, std::size_t spriteCount) {
  // Without this, spriteCount - 1 would wrap round to a huge index.
  if (spriteCount == 0) return {};
  const auto sprites = static_cast<std::int32_t>(spriteCount);
  // Level 1 is the first sprite; a level past the last sprite keeps the last and counts the rest.
  if (level > sprites) return {spriteCount - 1, level - sprites};
  // With three sprites, level 2 gives sprite 1 and no badge, level 5 gives sprite 2 and a badge of
  // 2, and level 0 is raised to the first sprite.
  return {static_cast<std::size_t>(std::max(level, 1) - 1), 0};
}

void MedalController::awake() {
  if (auto* button = node().get_component<engine::ui::Button>())
    button->on_click.connect([this] { ShowTooltip(); }, this);
}

void MedalController::SetMedalProperties(const ::Models::MedalModel& medal, engine::Node* container) {
  _container = container;
  // An image medal sets no tooltip of its own, so the text of an earlier mini-game medal has to go
  // here.
  _tooltip.clear();
  ShowBadge(0);
  if (medal.game != 0)
    RenderMiniGameMedal(medal);
  else
    RenderImageMedal(medal);
}

void MedalController::RenderMiniGameMedal(const ::Models::MedalModel& medal) {
  // The medal's total serves as its level.
  const LevelShown shown = ForLevel(medal.total, medals.size());
  if (icon && !medals.empty()) {
    icon->sprite = medals[shown.sprite];
    // An image medal leaves the icon's colour set for its own picture, so white is restored for
    // the sprite.
    icon->color = engine::Color::white();
  }
  ShowBadge(shown.badge);
  // The kind can be null for an unknown number. The corner then gets its colours from empty
  // values, the icon falls back to the unknown one and the tooltip has an empty title.
  const Kavlo::Models::MiniGameTypeModel* kind = Kavlo::Helpers::Helper::FindMiniGameByID(medal.game);
  if (kindCorner) {
    kindCorner->node().set_active(true);
    kindCorner->gradient = true;
    kindCorner->color = Kavlo::Helpers::Helper::ConvertStringToColor(kind ? kind->color1 : std::nullopt);
    kindCorner->gradient_to = Kavlo::Helpers::Helper::ConvertStringToColor(kind ? kind->color2 : std::nullopt);
  }
  if (kindIcon) kindIcon->sprite = KindIconSprite(kind ? kind->name : std::nullopt);
  _tooltip = TooltipText(kind ? kind->persianTitle.value_or("") : "", medal.total);
}

void MedalController::RenderImageMedal(const ::Models::MedalModel& medal) {
  // The corner belongs to mini-game medals, which switch it on again themselves.
  if (kindCorner) kindCorner->node().set_active(false);
  if (icon) {
    // Clear until the picture arrives; shown without a fade.
    icon->sprite = nullptr;
    icon->color = engine::Color::white().with_alpha(0);
    client::RemoteImage::show(*icon, medal.medalUrl.value_or(""), 0);
  }
  // The first win is the medal itself; the badge counts the ones after it.
  if (medal.total >= 2) ShowBadge(medal.total - 1);
}

void MedalController::ShowBadge(std::int32_t number) {
  if (!count) return;
  count->set_active(number > 0);
  // The number is written to the first child's text. A hidden badge keeps its old text, which is
  // replaced before the next number is seen.
  if (number <= 0 || count->child_count() == 0) return;
  if (auto* text = count->child(0).get_component<engine::ui::Text>()) text->set_text(std::to_string(number));
}

void MedalController::ShowTooltip() {
  engine::Node* container = _container.get();
  // Image medals end here, as their tooltip is empty, and so does a click with no container to
  // show the tooltip in.
  if (_tooltip.empty() || !container) return;
  Kavlo::Controllers::MessageController::ShowToolTip(*this, _tooltip, node(), *container, true);
}

void MedalController::reflect(engine::Reflection<MedalController>& r) {
  r.field("icon", &MedalController::icon);
  r.field("medals", &MedalController::medals);
  r.field("count", &MedalController::count);
  r.field("kindCorner", &MedalController::kindCorner);
  r.field("kindIcon", &MedalController::kindIcon);
}

void RegisterMedalComponents() { engine::register_component<MedalController>("MedalController"); }

}  // namespace Controllers
