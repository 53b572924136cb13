/*
 * Fills a card from one mini-game kind and connects one of two actions to its tap.
 * setCardProperties drives the other steps and may be called again on the same card for another
 * kind. It stores the two colours before it sets the lock, because SetLockProperties computes the
 * card's gradient from them. Parts that the prefab leaves unset are skipped, except the card
 * panel, for which the root's own panel stands in.
 */
#include "menu/minigames/GameCardController.h"

#include <algorithm>
#include <utility>

#include "backend/helpers/Helper.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/image.h"
#include "engine/ui/services.h"
#include "menu/minigames/GreyOutEffect.h"

namespace Controllers {

namespace {

// One difficulty: the string the model carries, the colours of the three bars in child order, and
// the label.
struct DifficultyLook {
  const char* value;
  engine::Color bars[3];
  const char* label;
};

constexpr DifficultyLook kDifficulties[] = {
    {"Easy",
     {GameCardController::kEasyBar, GameCardController::kEasyDimBar, GameCardController::kEasyDimBar},
     GameCardController::kEasyLabel},
    {"Normal",
     {GameCardController::kNormalBar, GameCardController::kNormalBar, GameCardController::kNormalDimBar},
     GameCardController::kNormalLabel},
    {"Hard",
     {GameCardController::kHardBar, GameCardController::kHardBar, GameCardController::kHardBar},
     GameCardController::kHardLabel},
};

}  // namespace

void GameCardController::reflect(engine::Reflection<GameCardController>& r) {
  r.field("icon", &GameCardController::icon)
      .field("name", &GameCardController::name)
      .field("level", &GameCardController::level)
      .field("tryNumber", &GameCardController::tryNumber)
      .field("lockObj", &GameCardController::lockObj)
      .field("dificulity", &GameCardController::dificulity)
      .field("cardImage", &GameCardController::cardImage)
      .field("shine", &GameCardController::shine);
}

engine::ui::Button* GameCardController::CardButton() const { return node().get_component<engine::ui::Button>(); }

engine::ui::Panel* GameCardController::Card() const {
  return cardImage ? cardImage : node().get_component<engine::ui::Panel>();
}

std::string GameCardController::IconPath(const std::optional<std::string>& kindName) {
  if (!kindName || kindName->empty()) return kUnknownIcon;
  const std::string path = kIconFolder + *kindName;
  // A kind the app has no picture for yet (newer than this build) shows the unknown icon.
  try {
    // Called just to see whether it throws; the result is dropped. An ImageError selects the
    // unknown icon instead.
    engine::ui::Services::shared().picture(path);
    return path;
  } catch (const engine::render::ImageError&) {
    return kUnknownIcon;
  }
}

void GameCardController::setCardProperties(const Kavlo::Models::MiniGameTypeModel& data, std::function<void()> onClick,
                                           std::function<void()> onClickLokedCard, bool isShiny) {
  if (icon) icon->sprite = engine::ui::Services::shared().sprite(IconPath(data.name));
  if (name) name->set_text(data.persianName.value_or(""));
  _color1 = Kavlo::Helpers::Helper::ConvertStringToColor(data.color1);
  _color2 = Kavlo::Helpers::Helper::ConvertStringToColor(data.color2);
  SetLockProperties(data.isUnlocked, data.unlockLevel);
  if (shine) shine->set_active(isShiny);
  SetDifficulty(data.difficultyLevel);

  const std::int32_t freeTries = Project::Common::Controllers::DataManager::gameData().config.numOfFreeTryLockedGames;
  SetTries(data, freeTries);

  // A refilled card must not keep the action of its earlier kind.
  if (auto* button = CardButton()) {
    button->on_click.disconnect_owner(this);
    // With 3 free tries, a locked kind with 2 used still runs onClick; at 3 used the tap runs
    // onClickLokedCard.
    const bool playable = data.isUnlocked || data.tryingNumber < freeTries;
    std::function<void()> action = playable ? std::move(onClick) : std::move(onClickLokedCard);
    // An empty std::function is not connected, since calling one throws std::bad_function_call.
    if (action) button->on_click.connect(std::move(action), this);
  }
}

// Can be called by itself to change the lock: it reuses the colours stored by the last
// setCardProperties, or white if there was none.
void GameCardController::SetLockProperties(bool isUnLocked, std::int32_t unLockLevel) {
  if (lockObj) lockObj->set_active(!isUnLocked);
  if (!isUnLocked && level) level->set_text(std::to_string(unLockLevel));
  auto* grey = icon ? icon->get_component<GreyOutEffect>() : nullptr;
  // Disabling the effect puts the old picture back only while the image still shows the grey copy,
  // so a new icon set just before this call is kept.
  if (grey) grey->set_enabled(!isUnLocked);
  if (engine::ui::Panel* card = Card()) {
    // Locked: the card's own colours under a white tint at half opacity.
    const float alpha = isUnLocked ? 1.0f : kLockedOpacity;
    // The stored colours stay unscaled and the opacity is applied afresh, so repeated calls do not
    // fade the card further. A colour with alpha 0.8 is drawn at 0.4 while locked.
    card->color = _color1.with_alpha(_color1.a * alpha);
    card->gradient = true;
    card->gradient_to = _color2.with_alpha(_color2.a * alpha);
  }
}

void GameCardController::SetDifficulty(const std::optional<std::string>& difficulty) {
  if (!dificulity) return;
  const DifficultyLook* look = nullptr;
  for (const DifficultyLook& d : kDifficulties)
    if (difficulty && *difficulty == d.value) look = &d;
  // An absent difficulty or one outside the table hides the whole block and empties its label. The
  // comparison is exact, so "easy" does not match "Easy".
  dificulity->set_active(look != nullptr);
  if (dificulity->child_count() > 1)
    if (auto* label = dificulity->child(1).get_component<engine::ui::Text>()) label->set_text(look ? look->label : "");
  if (!look || dificulity->child_count() == 0) return;
  engine::Node& bars = dificulity->child(0);
  // Stops at the smaller of three and the number of children, so a template with fewer bars
  // colours those it has.
  for (std::size_t i = 0; i < 3 && i < bars.child_count(); ++i)
    if (auto* bar = bars.child(i).get_component<engine::ui::Graphic>()) bar->color = look->bars[i];
}

void GameCardController::SetTries(const Kavlo::Models::MiniGameTypeModel& data, std::int32_t freeTries) {
  if (!tryNumber) return;
  tryNumber->set_active(!data.isUnlocked);
  if (data.isUnlocked || tryNumber->child_count() == 0) return;
  // The used tries are capped at the allowance: 5 used of 3 reads "3/3".
  if (auto* text = tryNumber->child(0).get_component<engine::ui::Text>())
    text->set_text(std::to_string(std::min(data.tryingNumber, freeTries)) + "/" + std::to_string(freeTries));
}

}  // namespace Controllers
