#pragma once
// The current challenge: its card on the home page and its page behind the card. The card shows
// the name, icon and colours with a countdown to the end; the page adds the help, the medals,
// the leaderboard from the back end, the player's own standing and the play button, whose try
// the back end counts (free tries first, then the entry fee). Both hide what cannot be played
// once the challenge is over.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/models/ChallengeModel.h"
#include "backend/models/KavloModel.h"
#include "backend/models/MiniGameTypeModel.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace MorvaneEssentials::UiNavigationManager {
class PageController;
}
namespace Controllers {
class GameCardController;
}
namespace Controllers::Scrollers::GameList {
class ChallengeRankingListScroller;
class ChallengeRankingListCellView;
}  // namespace Controllers::Scrollers::GameList

namespace Kavlo::Controllers::Menu {

class ChallengeController : public engine::Component {
 public:
  static constexpr const char* kUntilTheEnd = "ﺶﻟﺎﭼ ﻥﺎﯾﺎﭘ ﺎﺗ";
  static constexpr const char* kDays = " ﺯﻭﺭ ";
  static constexpr const char* kHours = " ﺖﻋﺎﺳ ";
  static constexpr const char* kMinutes = " ﻪﻘﯿﻗﺩ ";
  static constexpr const char* kSeconds = " ﻪﯿﻧﺎﺛ ";
  static constexpr const char* kChallengeOf = " چالش ";
  static constexpr const char* kNoHelp = "یافت نشد!";
  static constexpr const char* kYourScore = " :ﺎﻤﺷ ﯽﻠﻌﻓ ﺯﺎﯿﺘﻣﺍ ";
  static constexpr const char* kGuide = "ﺶﻟﺎﭼ ﯼﺎﻤﻨﻫﺍﺭ";
  static constexpr const char* kFree = "</b>\nرایگان<sprite=0>";
  static constexpr const char* kSetARecord = "ﻥﺰﺑ ﺩﺭﻮﮐﺭ";
  static constexpr const char* kTryAgain = "ﺩﺪﺠﻣ ﺵﻼﺗ";
  static constexpr const char* kLocked = "ﺖﺳﺍ ﻞﻔﻗ ﺎﻤﺷ ﯼﺍﺮﺑ ﯼﺯﺎﺑ ﻦﯾﺍ";
  static constexpr const char* kLockedToastStart = "شما باید برای بازی کردن این بازی حداقل سطح ";
  static constexpr const char* kLockedToastEnd = "داشته باشید";
  static constexpr const char* kYou = "    ﺎﻤﺷ    ";
  // What a paid or free try leads to in this build: the try is counted, the player is told.
  static constexpr const char* kTryCountedStart = "تلاشت در چالش ثبت شد. بازی ";
  static constexpr const char* kTryCountedEnd = " به‌زودی همین‌جا باز می‌شود.";
  static constexpr const char* kInfoErrorLog = "Retrofit Error On get_challenge_info:";
  static constexpr const char* kStartErrorLog = "Retrofit Error On start_challenge:";
  static constexpr const char* kProfileOrigin = "ChallengePage";
  static constexpr float kHelpDelay = 1;
  static constexpr std::int32_t kLockedToastSeconds = 4;

  // --- the home card ---
  engine::Node* card = nullptr;
  engine::ui::Panel* backGround = nullptr;
  engine::ui::Text* cardChallengeName = nullptr;
  engine::ui::Text* cardChallengeTime = nullptr;
  engine::ui::Image* cardChallengeIcon = nullptr;
  // --- the page ---
  MorvaneEssentials::UiNavigationManager::PageController* challengePage = nullptr;
  engine::ui::Panel* challengeTopCard = nullptr;
  engine::ui::Image* challengeBackIcon = nullptr;
  engine::ui::Text* challengeName = nullptr;
  engine::ui::Text* challengeTime = nullptr;
  engine::ui::Image* challengeIcon = nullptr;
  engine::ui::Button* playBtn = nullptr;
  engine::ui::Text* playBtnText = nullptr;
  engine::ui::Button* backBtn = nullptr;
  engine::ui::Button* infoBtn = nullptr;
  engine::ui::Text* coinToPlay = nullptr;
  ::Controllers::Scrollers::GameList::ChallengeRankingListScroller* scroller = nullptr;
  engine::ui::Text* scoreText = nullptr;
  ::Controllers::Scrollers::GameList::ChallengeRankingListCellView* userRank = nullptr;
  std::shared_ptr<const engine::Prefab> medalPrfb;
  engine::Node* medalsContainer = nullptr;
  engine::ui::Text* helpText = nullptr;
  // The help card the info button opens and closes.
  engine::Node* helpBox = nullptr;
  engine::Node* container = nullptr;
  // The page's own gradient (custom challenges colour it).
  engine::ui::Panel* pageBackground = nullptr;
  // A mini-game challenge without a name of its own shows its kind's game card: on the home
  // page in place of the custom card, on the page in place of the icon.
  std::shared_ptr<const engine::Prefab> gameCardPrfb;
  engine::Node* cardGameCardSlot = nullptr;
  engine::Node* pageGameCardSlot = nullptr;

  // Renders the card from `data`, or from the session's challenge when none is given; hides
  // the card when there is no challenge.
  void setChallengeCardProperties(std::optional<::Models::ChallengeModel> data = std::nullopt);
  // Renders and opens the page and fetches the leaderboard; `host` runs the request (by default
  // the persistent request host).
  void OpenChallengePage(engine::Component* host = nullptr);
  // Counts a try at `constToPlay` coins and, once paid, starts the challenge's game.
  void StartChallengeGame(std::int32_t gameID, std::int32_t constToPlay);
  // Shows or hides the help card.
  void ToggleHelp();

  // The card's countdown line for `remainingSeconds` (≥ 0): the largest unit that is not zero.
  static std::string CountdownText(std::int64_t remainingSeconds);
  // The page's countdown: "d : h : m : s", the days only when there are any.
  static std::string PageCountdownText(std::int64_t remainingSeconds);
  // The price line under the play button for a kind that can be played.
  static std::string PriceText(std::int32_t coinRequired, std::int32_t numOfTry, std::int32_t maxFreeTries);

  // Where a tap on a leaderboard row or the own row goes: the player's profile. The profile
  // dialog registers itself here; without one the tap is only logged.
  using ProfileOpener = void (*)(std::int32_t userId, const std::string& fromWhere);
  static void UseProfileOpener(ProfileOpener opener);
  static void OpenProfile(std::int32_t userId);

  // What the page shows now (the session's challenge merged with the last reply).
  const ::Models::ChallengeModel& Shown() const { return _challenge; }

  void awake() override;
  void update() override;
  static void reflect(engine::Reflection<ChallengeController>& r);

 private:
  void StartTimer();
  void Tick();
  void HideCard();
  void ReadEndDate(const std::optional<std::string>& endDate);
  void RenderCard(const ::Models::ChallengeModel& challenge);
  void RenderPage();
  void RenderMedals();
  void OnChallengeInfo(const ::Models::ChallengeModel& reply);
  void RenderPlayButton();
  void RenderOwnStanding();
  void GoToGame(std::int32_t gameID, const ::Models::ChallengeModel& reply);
  void OnStartFailed(std::int64_t code, const std::optional<Kavlo::Models::KavloModel>& reply);
  void ShowPage();
  engine::Routine CloseAfterAnimation();
  void TintWithFrontColor();
  const Kavlo::Models::MiniGameTypeModel* Kind() const;
  // The kind's game card in `slot` (made once), or null when the challenge has none to show.
  ::Controllers::GameCardController* GameCardIn(engine::Node* slot);

  ::Models::ChallengeModel _challenge;
  std::optional<std::int64_t> centuryBeginTime;  // the end moment, UTC microseconds
  double _untilTick = 0;
  // The prefab's colours of what the front colour tints.
  engine::Color _topCardColor, _infoColor, _playColor, _backColor;
};

}  // namespace Kavlo::Controllers::Menu
