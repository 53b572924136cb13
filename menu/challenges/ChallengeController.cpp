#include "menu/challenges/ChallengeController.h"

#include <chrono>

#include "app/images/RemoteImage.h"
#include "backend/helpers/Helper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "platform/serialization/xsd_text.h"

namespace Kavlo::Controllers {

namespace {
constexpr double kTickSeconds = 1;
}  // namespace

std::string ChallengeController::CountdownText(std::int64_t remainingSeconds) {
  const std::int64_t days = remainingSeconds / 86'400, hours = remainingSeconds / 3'600 % 24,
                     minutes = remainingSeconds / 60 % 60, seconds = remainingSeconds % 60;
  const std::string start = kUntilTheEnd;
  if (days > 0) return start + kDays + std::to_string(days);
  if (hours > 0) return start + kHours + std::to_string(hours);
  if (minutes > 0) return start + kMinutes + std::to_string(minutes);
  if (seconds > 0) return start + kSeconds + std::to_string(seconds);
  return start;
}

void ChallengeController::setChallengeCardProperties(std::optional<::Models::ChallengeModel> data) {
  const ::Models::ChallengeModel challenge = data ? *data : Project::Common::Controllers::DataManager::gameData().challenge;
  if (challenge.id == 0) {
    Hide();
    return;
  }
  std::string name = challenge.name.value_or("");
  if (name.empty() && challenge.type == 1)
    if (const auto* kind = Helpers::Helper::FindMiniGameByID(challenge.game))
      name = kChallengeOf + kind->persianTitle.value_or("");
  if (cardChallengeName) {
    cardChallengeName->set_text(name);
    if (challenge.front_color) cardChallengeName->color = Helpers::Helper::ConvertStringToColor(challenge.front_color);
  }
  if (backGround && challenge.back_color1 && challenge.back_color2) {
    backGround->color = Helpers::Helper::ConvertStringToColor(challenge.back_color1);
    backGround->gradient = true;
    backGround->gradient_to = Helpers::Helper::ConvertStringToColor(challenge.back_color2);
  }
  if (cardChallengeIcon && !challenge.mainIcon.value_or("").empty())
    client::RemoteImage::show(*cardChallengeIcon, *challenge.mainIcon, 0.5f);
  _endsAtMicros.reset();
  try {
    const auto ends = tramzo::serialization::parse_date_time(challenge.end_date.value_or(""));
    _endsAtMicros = std::chrono::duration_cast<std::chrono::microseconds>(ends.time_since_epoch()).count();
  } catch (const std::exception& e) {
    engine::Log::warning(std::string("challenge card: no end date: ") + e.what());
  }
  if (card) card->set_active(true);
  Tick();
}

void ChallengeController::Hide() {
  _endsAtMicros.reset();
  if (card) card->set_active(false);
}

void ChallengeController::Tick() {
  _untilTick = kTickSeconds;
  if (!_endsAtMicros) return;
  const std::int64_t remaining = (*_endsAtMicros - Helpers::PlatformServices::UtcNow()) / 1'000'000;
  if (remaining < 0) {
    Hide();
    return;
  }
  if (cardChallengeTime) cardChallengeTime->set_text(CountdownText(remaining));
}

void ChallengeController::update() {
  if (!_endsAtMicros) return;
  _untilTick -= engine().delta_time();
  if (_untilTick <= 0) Tick();
}

void ChallengeController::reflect(engine::Reflection<ChallengeController>& r) {
  r.field("card", &ChallengeController::card)
      .field("backGround", &ChallengeController::backGround)
      .field("cardChallengeName", &ChallengeController::cardChallengeName)
      .field("cardChallengeTime", &ChallengeController::cardChallengeTime)
      .field("cardChallengeIcon", &ChallengeController::cardChallengeIcon);
}

}  // namespace Kavlo::Controllers
