/*
 * Fetches a player's record by user id and shows it in the dialog on this component's node.
 * OpenProfileDialog opens the dialog with placeholder texts and the loading overlay, then asks the
 * server; the success callback hands the record to ShowProfile, which fills the header and passes
 * the rest to ShowGames, ShowRank and ShowMedals. _request is set only while a fetch is in flight,
 * and starting another or closing the dialog aborts it. Counter and ring tweens are kept as
 * handles, so that StopAnimations can end them before the next player's numbers, on closing and on
 * destruction.
 */
#include "menu/profiles/PersonalPageController.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "backend/helpers/AnalyticsHelper.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_manager.h"
#include "menu/avatars/AvatarController.h"
#include "menu/medals/MedalController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationItem.h"

namespace Kavlo::Controllers {
namespace {

using MorvaneEssentials::LoadingController;

// Scene references may be unset, so this helper and SetActive skip a null target and callers need
// no check of their own.
void SetText(engine::ui::Text* text, std::string value) {
  if (text) text->set_text(std::move(value));
}
void SetActive(engine::Node* node, bool active) {
  if (node) node->set_active(active);
}

// A score as a plain decimal, the shortest that reads back the same ("4321", "12.5").
std::string DecimalText(float value) {
  // to_chars writes no terminating zero, so the string is built from the start of the buffer and
  // the returned end pointer.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
  return {digits, end};
}

// Rounds to the nearest whole number, halves away from zero: 7.4 gives "7" and 2.5 gives "3".
// CountUp relies on this to show no fractions while a value runs up.
std::string WholeText(float value) { return std::to_string(static_cast<long long>(std::lround(value))); }

}  // namespace

// Puts wins, draws and losses in the order of Pies, then the total. With 5 wins, 2 draws and 3
// losses it returns {0.5, 0.2, 0.3, 10}.
std::array<float, 4> PersonalPageController::SharesOf(const Models::GameInfo& games) {
  const float total = games.equals + games.losers + games.winners;
  // No games: empty rings rather than 0 ÷ 0.
  if (total <= 0) return {0, 0, 0, 0};
  return {games.winners / total, games.equals / total, games.losers / total, total};
}

// The limit is inclusive: rank 1000 still earns Wood, and 1001 is the first to get the box.
PersonalPageController::RankMedal PersonalPageController::MedalFor(std::int32_t rank) {
  if (rank > HighestMedalRank) return RankMedal::Box;
  if (rank == 1) return RankMedal::Gold;
  if (rank == 2) return RankMedal::Silver;
  if (rank == 3) return RankMedal::Bronze;
  return RankMedal::Wood;
}

// Searches the scenes on each call instead of keeping a pointer, so callers never get one left
// from an earlier menu. They must still check for null.
PersonalPageController* PersonalPageController::Instance() {
  engine::Engine* engine = engine::Engine::current();
  return engine ? engine->scene_manager().find_component<PersonalPageController>(true) : nullptr;
}

void PersonalPageController::OpenProfileDialog(std::int32_t userId, std::string_view fromWhere) {
  // Id 0 stands for an opponent not yet known. It returns before anything is touched, so a dialog
  // already open keeps its player and its request.
  if (userId == 0) {
    MessageController::ShowToast(RivalNotKnown, RivalNotKnownSeconds);
    return;
  }
  // A profile asked for before this one is no longer wanted, nor is its player's name shown.
  if (_request) _request->Abort();
  // The placeholders go in before the dialog opens, so the last player's name, level and score are
  // not seen while the new record loads.
  ResetTexts();
  LoadingController::Show();
  Dialog(true);
  // The callbacks run later, so the origin is copied into a string of its own: the view passed in
  // may no longer be valid by then.
  _request = Api::ServerApi::GetProfile(
      this, userId,
      [this, from = std::string(fromWhere)](std::int64_t, Models::PersonalModel profile) {
        // Cleared first, so that OnCloseDialog knows nothing is in flight and leaves the overlay
        // alone.
        _request.reset();
        ShowProfile(profile, from);
      },
      [this](std::int64_t code, std::string error, std::optional<Models::KavloModel>) {
        // An aborted call must leave _request, the overlay and the dialog as they are: they belong
        // to the newer request, or OnCloseDialog has already dealt with them.
        if (error == Controllers::web_detail::kAbortedText) return;  // replaced or closed
        _request.reset();
        LoadingController::Hide();
        Dialog(false);
        MessageController::ShowCheckInternetConnection();
        // A server fault shows this toast as well as the connection message, which every failure
        // other than an abort gets.
        if (code == 500) MessageController::ShowToast(ServerFault, ServerFaultSeconds);
        engine::Log::error("Retrofit Error:" + error);
      });
}

void PersonalPageController::ShowProfile(const Models::PersonalModel& profile, std::string_view fromWhere) {
  // The origin is appended to the event name, so "ChallengePage" is logged as
  // "GuiClick:UserAvatar:ChallengePage".
  Helpers::AnalyticsHelper::DesignEvent(std::string(OpenedEvent) + std::string(fromWhere));
  LoadingController::Hide();
  canrotate = true;

  // A record without its user part is shown with the model's default values; the game record below
  // is treated likewise.
  const Models::UserModel user = profile.userProfile.value_or(Models::UserModel{});
  if (userAvatar) {
    // Without a picture the placeholder under it shows, not the player opened before.
    const bool hasPicture = user.avatar && !user.avatar->empty();
    userAvatar->set_active(hasPicture);
    if (auto* avatar = userAvatar->get_component<AvatarController>(); avatar && hasPicture)
      avatar->setAvatarItems(user.avatar);
  }
  SetText(UsernameText, user.username.value_or(""));
  SetText(ScoreText, DecimalText(user.score));
  SetText(LevelText, std::to_string(user.level));

  ShowGames(profile.gameinfo.value_or(Models::GameInfo{}));
  ShowRank(user.rank);
  const auto& me = Project::Common::Controllers::DataManager::gameData().user;
  // The edit button needs a username that matches the signed-in player's. Without a username it is
  // hidden.
  SetActive(editProfile, user.username && me.IsSameUser(*user.username));
  ShowMedals(profile.medals);
}

void PersonalPageController::ShowGames(const Models::GameInfo& games) {
  // Tweens of the previous player must end first, or they would go on writing to the same labels
  // and rings.
  StopAnimations();
  SetText(WinsText, WholeText(games.winners));
  SetText(LosesText, WholeText(games.losers));
  SetText(equalsText, WholeText(games.equals));
  // Computed before the counters and rings start, as both read it: entry 3 is the target of the
  // all-games counter and entries 0 to 2 are the shares.
  GameInfos = SharesOf(games);
  CountUp(AllGamesText, GameInfos[3]);
  CountUp(WinsText, games.winners);
  CountUp(LosesText, games.losers);
  CountUp(equalsText, games.equals);

  // Stacked: each ring ends where the shares before it and its own end.
  const std::array<float, 3> ends = {GameInfos[0], GameInfos[0] + GameInfos[1],
                                     GameInfos[0] + GameInfos[1] + GameInfos[2]};
  // Shares of 0.5, 0.2 and 0.3 make the rings fill to 0.5, 0.7 and 1. The loop stops at the
  // shorter of the two lists, so fewer rings in the scene are allowed.
  for (std::size_t i = 0; i < Pies.size() && i < ends.size(); ++i) {
    engine::ui::Image* ring = Pies[i];
    if (!ring) continue;
    // Emptied at once because the later rings wait 0.3 and 0.6 seconds, during which they would
    // still show the previous player's fill.
    ring->fill_amount = 0;
    // The tween writes over many frames and the image may be destroyed meanwhile, so the callback
    // holds a weak handle and checks it on each step.
    engine::Weak<engine::ui::Image> alive(ring);
    auto& tween = engine()
                      .tweens()
                      .value<float>(0.f, ends[i], CountSeconds,
                                    [alive](const float& v) {
                                      if (auto* r = alive.get()) r->fill_amount = v;
                                    })
                      .set_ease(engine::Ease::OutQuart)
                      .set_delay(RingDelays[i]);
    tween.link(*ring);
    _rings.push_back(tween.handle());
  }
}

// Runs a label from 0 to its value, quickly at first and slowly near the end. Each step replaces
// the whole text with the rounded value. The handle is stored so that StopAnimations can end the
// run early.
void PersonalPageController::CountUp(engine::ui::Text* text, float to) {
  if (!text) return;
  engine::Weak<engine::ui::Text> alive(text);
  auto& tween = engine()
                    .tweens()
                    .value<float>(0.f, to, CountSeconds,
                                  [alive](const float& v) {
                                    if (auto* t = alive.get()) t->set_text(WholeText(v));
                                  })
                    .set_ease(engine::Ease::OutQuint);
  tween.link(*text);
  _counters.push_back(tween.handle());
}

// Switches between two displays that exclude each other: the medal with the number in
// MedalRankText, or the box with the number in RankText. Rank 2 shows the silver medal, rank 1500
// the box.
void PersonalPageController::ShowRank(std::int32_t rank) {
  const RankMedal medal = MedalFor(rank);
  // Set back to white each time, since a gold or silver player shown before leaves the label grey.
  if (MedalRankText) MedalRankText->color = engine::Color::white();
  if (medal == RankMedal::Box) {
    SetActive(Medal, false);
    SetActive(RankBox, true);
    SetText(RankText, std::to_string(rank));
    return;
  }
  SetActive(Medal, true);
  SetActive(RankBox, false);
  SetText(MedalRankText, std::to_string(rank));
  // Wood is the starting choice and the tests below replace it for the first three ranks. Box has
  // already returned above.
  std::shared_ptr<const engine::ui::Sprite> sprite = woodMedal;
  if (medal == RankMedal::Gold) sprite = goldMedal;
  if (medal == RankMedal::Silver) sprite = silverMedal;
  if (medal == RankMedal::Bronze) sprite = bronzMedal;
  // The number stays readable on the light gold and silver.
  if (MedalRankText && (medal == RankMedal::Gold || medal == RankMedal::Silver))
    MedalRankText->color = RankTextOnLightMedal;
  if (Medal)
    if (auto* image = Medal->get_component<engine::ui::Image>()) image->sprite = sprite;
}

// Rebuilds the row of medals for each profile. Child 0 is the fixed placeholder, so new medals
// always follow it and only the children from index 1 on are removed.
void PersonalPageController::ShowMedals(const std::vector<::Models::MedalModel>& medals) {
  if (!medalsContainer) return;
  // The first child is the placeholder shown when there are none.
  for (int i = medalsContainer->child_count() - 1; i >= 1; --i) medalsContainer->child(i).destroy();
  // Comes before the prefab check, so the placeholder is right even when no medal can be created.
  if (medalsContainer->child_count() > 0) medalsContainer->child(0).set_active(medals.empty());
  if (!medalPrfb) return;
  for (const ::Models::MedalModel& medal : medals) {
    engine::Node& item = medalPrfb->instantiate(medalsContainer);
    if (auto* controller = item.get_component<::Controllers::MedalController>())
      controller->SetMedalProperties(medal, container);
  }
}

// The handles of both lists gather until this call, including those of tweens that have run to
// their end. Clearing the lists keeps them from growing with each profile opened.
void PersonalPageController::StopAnimations() {
  for (auto& ring : _rings) ring.kill();
  for (auto& counter : _counters) counter.kill();
  _rings.clear();
  _counters.clear();
}

void PersonalPageController::OnCloseDialog() {
  // A request still held means the overlay is still up, so it is hidden here. After an answer, the
  // callback has already hidden it.
  if (_request) {
    _request->Abort();
    _request.reset();
    LoadingController::Hide();
  }
  StopAnimations();
  canrotate = false;
  ResetTexts();
  Dialog(false);
}

void PersonalPageController::ResetTexts() {
  SetText(UsernameText, std::string(EmptyName));
  for (engine::ui::Text* text : {LevelText, ScoreText, RankText}) SetText(text, std::string(EmptyValue));
}

// Acts as three taps in this order: edit, close this profile, then the avatar tab. Whatever is
// connected to those buttons runs, and unset buttons are passed over.
void PersonalPageController::OpenEditProfile() {
  for (engine::ui::Button* button : {btnEditProfile, btnCloseProfile, btnAvatarEditTab})
    if (button) button->press();
}

// Opening and closing go through the navigation item on this same node. If there is none, a
// warning is logged and nothing moves.
void PersonalPageController::Dialog(bool open) {
  auto* dialog = node().get_component<UiNavigationManager::NavigationItem>();
  if (!dialog) {
    engine::Log::warning("PersonalPageController: its node is no dialog");
    return;
  }
  if (open)
    dialog->Load();
  else
    dialog->Unload();
}

void PersonalPageController::on_destroy() {
  // The callbacks hold a bare pointer to this component, so the request must not outlive it.
  if (_request) _request->Abort();
  StopAnimations();
}

void PersonalPageController::reflect(engine::Reflection<PersonalPageController>& r) {
  // The quoted names are separate from the C++ names, so renaming a member does not rename what is
  // exposed here.
  r.field("container", &PersonalPageController::container)
      .field("userAvatar", &PersonalPageController::userAvatar)
      .field("UsernameText", &PersonalPageController::UsernameText)
      .field("ScoreText", &PersonalPageController::ScoreText)
      .field("MedalRankText", &PersonalPageController::MedalRankText)
      .field("RankText", &PersonalPageController::RankText)
      .field("LevelText", &PersonalPageController::LevelText)
      .field("AllGamesText", &PersonalPageController::AllGamesText)
      .field("WinsText", &PersonalPageController::WinsText)
      .field("LosesText", &PersonalPageController::LosesText)
      .field("equalsText", &PersonalPageController::equalsText)
      .field("Medal", &PersonalPageController::Medal)
      .field("RankBox", &PersonalPageController::RankBox)
      .field("editProfile", &PersonalPageController::editProfile)
      .field("medalPrfb", &PersonalPageController::medalPrfb)
      .field("medalsContainer", &PersonalPageController::medalsContainer)
      .field("btnEditProfile", &PersonalPageController::btnEditProfile)
      .field("btnCloseProfile", &PersonalPageController::btnCloseProfile)
      .field("btnAvatarEditTab", &PersonalPageController::btnAvatarEditTab)
      .field("Pies", &PersonalPageController::Pies)
      .field("woodMedal", &PersonalPageController::woodMedal)
      .field("bronzMedal", &PersonalPageController::bronzMedal)
      .field("silverMedal", &PersonalPageController::silverMedal)
      .field("goldMedal", &PersonalPageController::goldMedal)
      .method("OnCloseDialog", &PersonalPageController::OnCloseDialog)
      .method("OpenEditProfile", &PersonalPageController::OpenEditProfile);
}

}  // namespace Kavlo::Controllers
