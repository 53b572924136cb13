#include "menu/levelroad/LevelRewardScrollCell.h"

#include <algorithm>
#include <string>

#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/tween.h"

namespace Controllers::Scrollers {

using Project::Common::Controllers::DataManager;

void LevelRewardScrollCell::ShowValue(float value) {
  _value = std::min(value, _maximum);
  if (slider) slider->fill_amount = _maximum > 0 ? _value / _maximum : 0;
  if (xpText)
    xpText->set_text(std::to_string(static_cast<std::int32_t>(_value)) + "/" +
                     std::to_string(static_cast<std::int32_t>(_maximum)));
}

void LevelRewardScrollCell::SetSliderValue() {
  const auto& user = DataManager::gameData().user;
  _maximum = static_cast<float>(user.next_xp);
  ShowValue(static_cast<float>(user.xp));
}

engine::Routine LevelRewardScrollCell::ChangeXp(std::int32_t xp) {
  co_await engine::next_frame();
  SetSliderValue();
  engine()
      .tweens()
      .value(_value, _value + static_cast<float>(xp), kFillDuration, [this](const float& v) { ShowValue(v); })
      .set_ease(engine::Ease::OutBack)
      .set_delay(kFillDelay)
      .link(*this);
  co_await engine::wait_seconds(kSettle);
}

void LevelRewardScrollCell::reflect(engine::Reflection<LevelRewardScrollCell>& r) {
  r.field("slider", &LevelRewardScrollCell::slider).field("xpText", &LevelRewardScrollCell::xpText);
}

}  // namespace Controllers::Scrollers
