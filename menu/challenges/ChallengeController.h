#pragma once
// The current challenge's card on the home page: its name, icon and colours, and a countdown to
// its end that hides the card once the challenge is over. The challenge page behind the card
// (leaderboard, medals, play) is a screen of its own.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/models/ChallengeModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Kavlo::Controllers {

class ChallengeController : public engine::Component {
 public:
  static constexpr const char* kUntilTheEnd = "ﺶﻟﺎﭼ ﻥﺎﯾﺎﭘ ﺎﺗ";
  static constexpr const char* kDays = " ﺯﻭﺭ ";
  static constexpr const char* kHours = " ﺖﻋﺎﺳ ";
  static constexpr const char* kMinutes = " ﻪﻘﯿﻗﺩ ";
  static constexpr const char* kSeconds = " ﻪﯿﻧﺎﺛ ";
  static constexpr const char* kChallengeOf = " چالش ";

  // The card (shown and hidden) and its parts.
  engine::Node* card = nullptr;
  engine::ui::Panel* backGround = nullptr;
  engine::ui::Text* cardChallengeName = nullptr;
  engine::ui::Text* cardChallengeTime = nullptr;
  engine::ui::Image* cardChallengeIcon = nullptr;

  // Renders the card from `data`, or from the session's challenge when none is given; hides
  // the card when there is no challenge.
  void setChallengeCardProperties(std::optional<::Models::ChallengeModel> data = std::nullopt);
  // The card's countdown line for `remainingSeconds` (≥ 0): the largest unit that is not zero.
  static std::string CountdownText(std::int64_t remainingSeconds);

  void update() override;
  static void reflect(engine::Reflection<ChallengeController>& r);

 private:
  void Tick();
  void Hide();

  std::optional<std::int64_t> _endsAtMicros;  // UTC
  double _untilTick = 0;
};

}  // namespace Kavlo::Controllers
