/*
 * Drives the challenge's card and page from one record, _challenge, and runs the countdown shown
 * on both. The record comes first from the caller or the session; opening the page shows it at
 * once and asks the back end for a fresh one, which OnChallengeInfo puts in its place before
 * redrawing list, play button and own standing. Starting a try goes through StartChallengeGame,
 * whose answer ends in OnChallengeInfo again. The end time in centuryBeginTime also switches the
 * timer: while it is empty, update does nothing. Request handlers hold the page weakly, since it
 * may be gone when they run.
 */
#include "menu/challenges/ChallengeController.h"

#include <chrono>
#include <utility>
#include <vector>

#include "app/images/RemoteImage.h"
#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/Helper.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/helpers/RequestHost.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "menu/challenges/ChallengeRankingListCellView.h"
#include "menu/challenges/ChallengeRankingListScroller.h"
#include "menu/medals/MedalController.h"
#include "menu/minigames/GameCardController.h"
#include "menu/topbar/TopBarController.h"
#include "platform/serialization/xsd_text.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageAnimation.h"
#include "ui/navigation/PageController.h"

namespace Kavlo::Controllers::Menu {

using ::Controllers::Scrollers::GameList::ChallengeRankingListCellView;
using Kavlo::Controllers::MessageController;
using Kavlo::Controllers::TopBarController;
using Kavlo::Helpers::AnalyticsHelper;
using Kavlo::Helpers::Helper;
using MorvaneEssentials::LoadingController;
using Project::Common::Controllers::DataManager;

namespace {
constexpr double kTickSeconds = 1;
constexpr std::int32_t kPaymentRequired = 402, kConflict = 409;
// Shared by all challenge controllers and empty until UseProfileOpener sets it; until then
// OpenProfile just writes a log line.
ChallengeController::ProfileOpener profileOpener = nullptr;

// Splits seconds into clock units, with days left unbounded. 93,784 seconds give 1 day, 2 hours
// (26 % 24), 3 minutes (1,563 % 60) and 4 seconds.
struct Units {
  std::int64_t days, hours, minutes, seconds;
  explicit Units(std::int64_t remaining)
      : days(remaining / 86'400),
        hours(remaining / 3'600 % 24),
        minutes(remaining / 60 % 60),
        seconds(remaining % 60) {}
};
}  // namespace

// Shows just the largest unit that is not zero, rounded down: 93,784 seconds read as 1 day and
// 7,199 as 1 hour. At 0 the opening words stand alone.
std::string ChallengeController::CountdownText(std::int64_t remainingSeconds) {
  const auto [days, hours, minutes, seconds] = Units(remainingSeconds);
  const std::string start = kUntilTheEnd;
  if (days > 0) return start + kDays + std::to_string(days);
  if (hours > 0) return start + kHours + std::to_string(hours);
  if (minutes > 0) return start + kMinutes + std::to_string(minutes);
  if (seconds > 0) return start + kSeconds + std::to_string(seconds);
  return start;
}

// Shows all units without padding: 3,725 seconds give "1 : 2 : 5". Days lead the text when there
// are some, so 93,784 seconds give "1 : 2 : 3 : 4".
std::string ChallengeController::PageCountdownText(std::int64_t remainingSeconds) {
  const auto [days, hours, minutes, seconds] = Units(remainingSeconds);
  std::string text = days != 0 ? std::to_string(days) + " : " : "";
  return text + std::to_string(hours) + " : " + std::to_string(minutes) + " : " + std::to_string(seconds);
}

// A fee of 0 or less means a free try, so the count is shown: 1 of 3 starts as "<b>1/3". A fee of
// 20 gives the coin sprite followed by 20.
std::string ChallengeController::PriceText(std::int32_t coinRequired, std::int32_t numOfTry,
                                           std::int32_t maxFreeTries) {
  if (coinRequired <= 0) return "<b>" + std::to_string(numOfTry) + "/" + std::to_string(maxFreeTries) + kFree;
  return "<sprite=0>" + std::to_string(coinRequired);
}

void ChallengeController::UseProfileOpener(ProfileOpener opener) { profileOpener = opener; }

void ChallengeController::OpenProfile(std::int32_t userId) {
  if (profileOpener) {
    profileOpener(userId, kProfileOrigin);
    return;
  }
  engine::Log::info("challenge leaderboard: no profile dialog to open for user " + std::to_string(userId));
}

// Null when the session does not know the game, so callers have to test it or go through
// GameCardIn, which does.
const Kavlo::Models::MiniGameTypeModel* ChallengeController::Kind() const {
  return Helper::FindMiniGameByID(_challenge.game);
}

void ChallengeController::awake() {
  // The front colour tints these over their own colours, so it is applied to the prefab's.
  if (challengeTopCard) _topCardColor = challengeTopCard->color;
  // White is the neutral base for a button without a graphic, since multiplying by it changes
  // nothing.
  auto colorOf = [](engine::ui::Button* button) {
    auto* graphic = button ? button->get_component<engine::ui::Graphic>() : nullptr;
    return graphic ? graphic->color : engine::Color::white();
  };
  _infoColor = colorOf(infoBtn);
  _playColor = colorOf(playBtn);
  _backColor = colorOf(backBtn);
  if (card)
    if (auto* button = card->get_component<engine::ui::Button>())
      button->on_click.connect([this] { OpenChallengePage(); }, this);
  if (infoBtn) infoBtn->on_click.connect([this] { ToggleHelp(); }, this);
  // Connected here once, like the info button and the card. The play button is left out because
  // its action depends on the challenge, and RenderPlayButton connects it anew for each answer.
  if (backBtn) backBtn->on_click.connect([] { ::UiNavigationManager::NavigationManager::GoBack(); }, this);
  if (scroller) scroller->onRankingGameItemClick = [](std::int32_t userId) { OpenProfile(userId); };
  if (userRank) userRank->onRankingGameItemClick = [](std::int32_t userId) { OpenProfile(userId); };
}

// --- the card ---

void ChallengeController::setChallengeCardProperties(std::optional<::Models::ChallengeModel> data) {
  // Without an argument the session's challenge is used. Id 0 means there is none, and HideCard
  // then stops the countdown as well.
  _challenge = data ? *data : DataManager::gameData().challenge;
  if (_challenge.id == 0) {
    HideCard();
    return;
  }
  if (card) card->set_active(true);
  RenderCard(_challenge);
  // The end must be read before the timer starts, because StartTimer ticks at once and needs it.
  ReadEndDate(_challenge.end_date);
  StartTimer();
}

void ChallengeController::RenderCard(const ::Models::ChallengeModel& challenge) {
  std::string name = challenge.name.value_or("");
  const auto* kind = Kind();
  // A mini-game challenge without a name of its own is named after its kind.
  if (name.empty() && challenge.type == 1 && kind) name = kChallengeOf + kind->persianTitle.value_or("");
  if (cardChallengeName) {
    cardChallengeName->set_text(name);
    if (challenge.front_color) cardChallengeName->color = Helper::ConvertStringToColor(challenge.front_color);
  }
  // The gradient needs both colours; with one missing the background stays as it is.
  if (backGround && challenge.back_color1 && challenge.back_color2) {
    backGround->color = Helper::ConvertStringToColor(challenge.back_color1);
    backGround->gradient = true;
    backGround->gradient_to = Helper::ConvertStringToColor(challenge.back_color2);
  }
  // A card comes back only when Kind() found the game, which is why kind is dereferenced here
  // without a test.
  if (auto* gameCard = GameCardIn(cardGameCardSlot)) {
    // Locked or not, the card opens the page, which says what the lock means.
    auto open = [this] { OpenChallengePage(); };
    gameCard->setCardProperties(*kind, open, open, false);
    gameCard->SetLockProperties(kind->isUnlocked, kind->unlockLevel);
    if (cardChallengeIcon) cardChallengeIcon->node().set_active(false);
    return;
  }
  // Switched on again because an earlier challenge may have shown a game card here and hidden the
  // icon.
  if (cardChallengeIcon) cardChallengeIcon->node().set_active(true);
  if (cardChallengeIcon && !challenge.mainIcon.value_or("").empty())
    client::RemoteImage::show(*cardChallengeIcon, *challenge.mainIcon, 0.5f);
}

// Clearing the end time is what stops update from ticking; hiding the node alone would not.
void ChallengeController::HideCard() {
  centuryBeginTime.reset();
  if (card) card->set_active(false);
}

// --- the countdown ---

void ChallengeController::ReadEndDate(const std::optional<std::string>& endDate) {
  // Cleared before parsing, so a date that can't be read leaves no countdown instead of the
  // previous challenge's.
  centuryBeginTime.reset();
  try {
    // The back end writes the end in UTC ("…Z").
    const auto ends = tramzo::serialization::parse_date_time(endDate.value_or(""));
    // Kept in microseconds since the epoch, the unit in which Tick subtracts the platform's time.
    centuryBeginTime = std::chrono::duration_cast<std::chrono::microseconds>(ends.time_since_epoch()).count();
  } catch (const std::exception& e) {
    engine::Log::warning(std::string("challenge: no end date: ") + e.what());
  }
}

void ChallengeController::StartTimer() { Tick(); }

// Works out the time left from the clock at each tick instead of counting down, so long frames and
// pauses add no drift.
void ChallengeController::Tick() {
  _untilTick = kTickSeconds;
  if (!centuryBeginTime) return;
  const std::int64_t left = *centuryBeginTime - Helpers::PlatformServices::UtcNow();
  // Past the end, HideCard also clears the end time, so this branch runs once and the countdown
  // rests until a new date is read.
  if (left < 0) {
    HideCard();
    if (playBtn) playBtn->node().set_active(false);
    return;
  }
  // Whole seconds, rounded down: 1,999,999 microseconds show as 1, and in the last second before
  // the end the display stands at 0.
  const std::int64_t remaining = left / 1'000'000;
  if (cardChallengeTime) cardChallengeTime->set_text(CountdownText(remaining));
  if (challengeTime) challengeTime->set_text(PageCountdownText(remaining));
}

void ChallengeController::update() {
  if (!centuryBeginTime) return;
  _untilTick -= engine().delta_time();
  if (_untilTick <= 0) Tick();
}

// --- the page ---

void ChallengeController::ToggleHelp() {
  if (helpBox) helpBox->set_active(!helpBox->active_self());
}

// Multiplies the colours saved in awake, not the present ones, so it can run at each opening. A
// channel of 0.5 under a front of 0.5 gives 0.25 every time; tinting the current colour would give
// 0.125 at the second opening.
void ChallengeController::TintWithFrontColor() {
  const engine::Color front = Helper::ConvertStringToColor(_challenge.front_color);
  if (challengeTopCard) challengeTopCard->color = _topCardColor * front;
  auto tint = [&front](engine::ui::Button* button, engine::Color base) {
    if (auto* graphic = button ? button->get_component<engine::ui::Graphic>() : nullptr) graphic->color = base * front;
  };
  tint(infoBtn, _infoColor);
  tint(playBtn, _playColor);
  tint(backBtn, _backColor);
}

// Draws what the record already holds; the leaderboard, play button and own standing wait for
// OnChallengeInfo. As on the card, a mini-game challenge without its own name takes its kind's
// look, and others use their own colours and pictures.
void ChallengeController::RenderPage() {
  const auto* kind = Kind();
  std::string name = _challenge.name.value_or("");
  if (auto* gameCard = GameCardIn(pageGameCardSlot)) {
    // The kind's own look: its title, its card and its back picture from the resources.
    name = kind->persianTitle.value_or("");
    gameCard->setCardProperties(*kind, {}, {}, false);
    gameCard->SetLockProperties(kind->isUnlocked, kind->unlockLevel);
    if (challengeIcon) challengeIcon->node().set_active(false);
    if (challengeBackIcon) {
      const std::string picture = "MiniGames/BackIcons/" + kind->name.value_or("");
      // A kind without a picture in the resources keeps the one on show. White takes away any
      // earlier tint, so the loaded picture appears in its own colours.
      if (auto sprite = engine::Resources::instance().try_load<engine::ui::Sprite>(picture)) {
        challengeBackIcon->sprite = std::move(sprite);
        challengeBackIcon->color = engine::Color::white();
      }
    }
  } else {
    if (challengeIcon) challengeIcon->node().set_active(true);
    if (pageBackground && _challenge.back_color1 && _challenge.back_color2) {
      pageBackground->color = Helper::ConvertStringToColor(_challenge.back_color1);
      pageBackground->gradient = true;
      pageBackground->gradient_to = Helper::ConvertStringToColor(_challenge.back_color2);
    }
    if (challengeIcon && !_challenge.mainIcon.value_or("").empty())
      client::RemoteImage::show(*challengeIcon, *_challenge.mainIcon, 0.5f);
    if (challengeBackIcon && !_challenge.back_icon.value_or("").empty())
      client::RemoteImage::show(*challengeBackIcon, *_challenge.back_icon, 0.5f);
  }
  if (challengeName) challengeName->set_text(name);
  TintWithFrontColor();
  if (scoreText && !_challenge.scoreText.value_or("").empty()) scoreText->set_text(*_challenge.scoreText);
  RenderMedals();
  if (helpText) helpText->set_text(_challenge.help.value_or("").empty() ? kNoHelp : *_challenge.help);
}

void ChallengeController::RenderMedals() {
  // Medals already in the container are kept, so opening the page again does not add a second set.
  if (!medalsContainer || !medalPrfb || medalsContainer->child_count() > 0) return;
  std::vector<::Models::MedalModel> medals;
  // Each picture is one medal of its own (gold, silver, bronze for the places), so none shows
  // a count badge; a mini-game challenge without pictures shows its kind's first three levels.
  for (const std::string& url : _challenge.medals) medals.push_back({0, 1, url, std::nullopt});
  if (medals.empty() && _challenge.type == 1)
    for (std::int32_t level = 1; level <= 3; ++level)
      medals.push_back({_challenge.game, level, std::nullopt, std::nullopt});
  // An empty container is hidden rather than left as a gap.
  medalsContainer->set_active(!medals.empty());
  for (std::size_t i = 0; i < medals.size(); ++i) {
    engine::Node& copy = medalPrfb->instantiate(medalsContainer);
    copy.set_name("Medal " + std::to_string(i + 1));
    if (auto* medal = copy.get_component<::Controllers::MedalController>())
      medal->SetMedalProperties(medals[i], container);
  }
}

::Controllers::GameCardController* ChallengeController::GameCardIn(engine::Node* slot) {
  const auto* kind = Kind();
  // Decides for the card and the page alike: the challenge must be of type 1, have no name of its
  // own and belong to a known kind. The slot is shown or hidden to match, even when null is
  // returned.
  const bool shows = slot && gameCardPrfb && kind && _challenge.type == 1 && _challenge.name.value_or("").empty();
  if (slot) slot->set_active(shows);
  if (!shows) return nullptr;
  // The card is created once and refilled later. It is read back as the first child, so the slot
  // must hold nothing in front of it.
  if (slot->child_count() == 0) gameCardPrfb->instantiate(slot).set_name("GameCard");
  return slot->child(0).get_component<::Controllers::GameCardController>();
}

// Called both on opening and when the answer arrives; the test keeps the second call from loading
// a page that is already up.
void ChallengeController::ShowPage() {
  if (challengePage && !challengePage->node().active_self()) challengePage->Load();
}

// Shows the page at once from the known record while the request runs. The loading sign goes off
// in OnChallengeInfo or in the error handler, which also sends the player back.
void ChallengeController::OpenChallengePage(engine::Component* host) {
  AnalyticsHelper::DesignEvent("Challenge:EnterPage");
  if (_challenge.id == 0) _challenge = DataManager::gameData().challenge;
  RenderPage();
  LoadingController::Show();
  // The request is hosted by the caller's component if given, else by the persistent host, and by
  // this one as a last resort.
  if (!host) host = Helpers::PersistentRequestHost();
  if (!host) host = this;
  engine::Weak<ChallengeController> self(this);
  Api::ServerApi::GetChallengeInfo(
      host,
      [self](std::int64_t, ::Models::ChallengeModel reply) {
        if (ChallengeController* page = self.get()) page->OnChallengeInfo(reply);
      },
      [self](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        LoadingController::Hide();
        engine::Log::error(std::string(kInfoErrorLog) + error);
        MessageController::ShowCheckInternetConnection();
        if (ChallengeController* page = self.get()) page->start_routine(page->CloseAfterAnimation());
      });
  ReadEndDate(_challenge.end_date);
  StartTimer();
  ShowPage();
}

engine::Routine ChallengeController::CloseAfterAnimation() {
  // The back step waits for the page's own animation, which ignores it while it plays.
  // Between the home page going out and this page coming in no animation plays for a moment,
  // so the page must be up as well.
  auto settled = engine::wait_until([this] {
    return challengePage && challengePage->node().active_self() &&
           !MorvaneEssentials::UiNavigationManager::PageAnimation::IsPlayingAnimation;
  });
  co_await settled;
  // Presses the real button, so leaving after an error takes the same way as the player's own tap.
  if (backBtn) backBtn->press();
}

// Common end of opening the page and of starting a try. The record is replaced first, since
// everything drawn afterwards reads it.
void ChallengeController::OnChallengeInfo(const ::Models::ChallengeModel& reply) {
  _challenge = reply;
  ReadEndDate(_challenge.end_date);
  if (scroller) scroller->RenderList(_challenge.records, _challenge.rewards);
  LoadingController::Hide();
  ShowPage();
  // Must come before Tick: the other way round, the button of an ended challenge would be shown
  // again. RenderPlayButton changes its look and action, not whether its node is active.
  if (playBtn) playBtn->node().set_active(true);
  Tick();  // an ended challenge hides its play button again
  RenderPlayButton();
  RenderOwnStanding();

  auto& data = DataManager::gameData();
  // Just the latest id is remembered, so going from challenge 4 to 5 and back to 4 opens the help
  // again.
  if (data.localData.lastChallengeSeen != _challenge.id) {
    // The help opens by itself once per challenge (the info button's action also runs while
    // the button is hidden, as for a custom challenge).
    engine::Weak<ChallengeController> self(this);
    engine().tweens().delayed_call(
        kHelpDelay,
        [self] {
          if (ChallengeController* page = self.get(); page && page->infoBtn) page->infoBtn->on_click.emit();
        },
        this);
    // Noted now, not when the help opens, so another answer within the delay does not schedule it
    // twice.
    data.localData.lastChallengeSeen = _challenge.id;
    data.Save();
  }
}

void ChallengeController::RenderPlayButton() {
  if (!playBtn) return;
  // Runs for each answer, so the previous action has to go first; otherwise one tap would run the
  // old and the new one. The lines after it undo what an earlier type 2 challenge may have
  // switched off.
  playBtn->on_click.disconnect_owner(this);
  if (auto* image = playBtn->get_component<engine::ui::Graphic>()) image->set_enabled(true);
  if (infoBtn) infoBtn->node().set_active(true);
  if (_challenge.type == 2) {
    if (coinToPlay) coinToPlay->set_text("");
    // With a score the button turns into a plain label: no background and no action.
    if (_challenge.currentScore) {
      if (playBtnText) playBtnText->set_text(std::to_string(*_challenge.currentScore) + kYourScore);
      if (auto* image = playBtn->get_component<engine::ui::Graphic>()) image->set_enabled(false);
    } else {
      if (playBtnText) playBtnText->set_text(kGuide);
      // Without a score the button opens the help by firing the info button's action, which takes
      // that button's place while it is hidden below.
      playBtn->on_click.connect(
          [this] {
            if (infoBtn) infoBtn->on_click.emit();
          },
          this);
      if (infoBtn) infoBtn->node().set_active(false);
    }
    return;
  }
  const auto* kind = Kind();
  // A kind the session does not know is left to the back end to judge.
  const bool unlocked = !kind || kind->isUnlocked;
  if (unlocked) {
    // Fee and game are fixed as shown on the button, so a tap charges the price the player saw
    // even if the record changes meanwhile.
    const std::int32_t fee = _challenge.coinRequired, game = _challenge.game;
    playBtn->on_click.connect([this, game, fee] { StartChallengeGame(game, fee); }, this);
    if (coinToPlay)
      coinToPlay->set_text(PriceText(fee, _challenge.numOfTry, DataManager::gameData().config.maxFreeTryChallenge));
    if (playBtnText) playBtnText->set_text(fee <= 0 ? kSetARecord : kTryAgain);
    return;
  }
  // Reached only with a known kind, because an unknown one counts as unlocked above; kind is
  // therefore not null here.
  if (coinToPlay) coinToPlay->set_text("");
  if (playBtnText) playBtnText->set_text(kLocked);
  const std::string toast = kLockedToastStart + std::to_string(kind->unlockLevel) + kLockedToastEnd;
  playBtn->on_click.connect([toast] { MessageController::ShowToast(toast, kLockedToastSeconds); }, this);
}

void ChallengeController::RenderOwnStanding() {
  if (!userRank) return;
  // Rank 0 means the player has no place yet, so the row is hidden.
  if (_challenge.userRank == 0) {
    userRank->node().set_active(false);
    return;
  }
  const auto& own = DataManager::gameData().user;
  Kavlo::Models::UserModel row;
  row.userId = own.userId;
  row.avatar = own.avatar;
  row.username = kYou;
  row.score = _challenge.userScore;
  // Ranks start at 1 and rewards at 0: with three rewards, rank 3 gets rewards[2], while rank 4
  // gives index 3 and so no reward.
  const auto place = static_cast<std::size_t>(_challenge.userRank - 1);
  userRank->SetData(row, _challenge.userRank, place < _challenge.rewards.size() ? &_challenge.rewards[place] : nullptr,
                    false);
  userRank->node().set_active(true);
}

// --- playing ---

void ChallengeController::StartChallengeGame(std::int32_t gameID, std::int32_t constToPlay) {
  LoadingController::Show();
  // A free try skips the coin test. A balance equal to the fee is enough.
  if (constToPlay > 0 && DataManager::gameData().user.coin < constToPlay) {
    MessageController::ShowNotEnoughCoin("Challenge:NotEnoughCoin", true);
    LoadingController::Hide();
    return;
  }
  // The back end counts the try and takes the fee; the top bar then shows the same charge.
  engine::Component* host = Helpers::PersistentRequestHost();
  if (!host) host = this;
  engine::Weak<ChallengeController> self(this);
  // The fee goes along with the request, so the back end can answer with a conflict when its price
  // is a different one.
  Api::ServerApi::StartChallenge(
      host, constToPlay,
      [self, gameID, constToPlay](std::int64_t, ::Models::ChallengeModel reply) {
        // Owns a copy of the answer, because the top bar is handed this step and may run it after
        // the handler has returned. With the page gone, all that remains is to take the loading
        // sign down.
        auto go = [self, gameID, reply] {
          if (ChallengeController* page = self.get())
            page->GoToGame(gameID, reply);
          else
            LoadingController::Hide();
        };
        // Nothing to charge, so the top bar is left out and the next step runs directly.
        if (constToPlay <= 0) {
          go();
          return;
        }
        try {
          TopBarController::ChangeUserResources(-constToPlay, 0, 0, "Challenge", "EntryFee", nullptr, go);
        } catch (const std::exception& e) {
          // No top bar: the session still follows the back end's charge.
          engine::Log::exception(e, "challenge entry fee");
          // Makes the charge by hand and saves it, then goes on, so the try already counted by the
          // back end is not lost to the player.
          DataManager::gameData().user.coin -= constToPlay;
          DataManager::gameData().Save();
          go();
        }
      },
      [self](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel> reply) {
        LoadingController::Hide();
        engine::Log::error(std::string(kStartErrorLog) + error);
        if (ChallengeController* page = self.get()) page->OnStartFailed(code, reply);
      });
}

// The caller has hidden the loading sign already, so each branch just tells the player what
// happened.
void ChallengeController::OnStartFailed(std::int64_t code, const std::optional<Kavlo::Models::KavloModel>& reply) {
  if (code == kPaymentRequired) {
    // The back end knows the true balance.
    if (reply) TopBarController::UpdateCoin(reply->coin);
    MessageController::ShowNotEnoughCoin("Challenge:NotEnoughCoin", true);
    return;
  }
  if (code == kConflict) {
    // The price moved since the page was shown: show the player the new one.
    if (reply && reply->description) MessageController::ShowToast(*reply->description, 2);
    // Fetches the challenge again, which brings the new fee into the play button; the loading sign
    // comes back on with it.
    OpenChallengePage();
    return;
  }
  MessageController::ShowCheckInternetConnection();
}

void ChallengeController::GoToGame(std::int32_t gameID, const ::Models::ChallengeModel& reply) {
  AnalyticsHelper::DesignEvent("Challenge:Start");
  LoadingController::Hide();
  // The try is counted: the page shows the new count, price and standing.
  OnChallengeInfo(reply);
  // Looked up by the game the try was started for. An unknown game leaves the title empty and the
  // message is still shown.
  const auto* kind = Helper::FindMiniGameByID(gameID);
  const std::string title = kind ? kind->persianTitle.value_or("") : "";
  MessageController::ShowToast(kTryCountedStart + title + kTryCountedEnd, 3);
}

void ChallengeController::reflect(engine::Reflection<ChallengeController>& r) {
  // These texts are the keys under which the fields are filled from outside, so they have to stay
  // as prefabs spell them.
  r.field("card", &ChallengeController::card)
      .field("backGround", &ChallengeController::backGround)
      .field("cardChallengeName", &ChallengeController::cardChallengeName)
      .field("cardChallengeTime", &ChallengeController::cardChallengeTime)
      .field("cardChallengeIcon", &ChallengeController::cardChallengeIcon)
      .field("challengePage", &ChallengeController::challengePage)
      .field("challengeTopCard", &ChallengeController::challengeTopCard)
      .field("challengeBackIcon", &ChallengeController::challengeBackIcon)
      .field("challengeName", &ChallengeController::challengeName)
      .field("challengeTime", &ChallengeController::challengeTime)
      .field("challengeIcon", &ChallengeController::challengeIcon)
      .field("playBtn", &ChallengeController::playBtn)
      .field("playBtnText", &ChallengeController::playBtnText)
      .field("backBtn", &ChallengeController::backBtn)
      .field("infoBtn", &ChallengeController::infoBtn)
      .field("coinToPlay", &ChallengeController::coinToPlay)
      .field("scroller", &ChallengeController::scroller)
      .field("scoreText", &ChallengeController::scoreText)
      .field("userRank", &ChallengeController::userRank)
      .field("medalPrfb", &ChallengeController::medalPrfb)
      .field("medalsContainer", &ChallengeController::medalsContainer)
      .field("helpText", &ChallengeController::helpText)
      .field("helpBox", &ChallengeController::helpBox)
      .field("container", &ChallengeController::container)
      .field("pageBackground", &ChallengeController::pageBackground)
      .field("gameCardPrfb", &ChallengeController::gameCardPrfb)
      .field("cardGameCardSlot", &ChallengeController::cardGameCardSlot)
      .field("pageGameCardSlot", &ChallengeController::pageGameCardSlot)
      .method("ToggleHelp", &ChallengeController::ToggleHelp);
}

}  // namespace Kavlo::Controllers::Menu
