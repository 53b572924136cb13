/*
 * Fills the results table from the reward list and the room state, credits the coin prize at once
 * and holds the experience prize back. EndGameShow keeps the own experience in userXp; ShowRoadMap
 * moves it to static fields, which outlive the page, and unloads the scene;
 * CreditContinuedExperience pays it from there. IsEnable goes up in EndGameShow and down in
 * on_disable, and the game scene reads it to tell whether the results have taken over. The page
 * animations and the reading and cloning of table rows complete the page.
 */
#include "match/FinishDialogController.h"

#include <random>

#include "app/images/RemoteImage.h"
#include "app/sound/BackgroundMusicController.h"
#include "app/sound/SoundEffectsController.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "match/MatchMakingController.h"
#include "match/MatchResources.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageController.h"

namespace Project::Game::Scripts {

using Kavlo::Helpers::AnalyticsHelper;
using Project::Common::Controllers::DataManager;
using Project::Common::Scripts::SoundEffectsController;

namespace {

void Show(engine::Node* node, bool shown) {
  if (node) node->set_active(shown);
}

void Set(engine::ui::Text* text, const std::string& value) {
  if (text) text->set_text(value);
}

// An absent key counts as 0, so a reward without "xp" shows "+0" and leaves no experience to
// credit.
std::int32_t IntOf(const MessageRecord& record, const char* key) {
  const auto* value = record.find(key);
  return value ? static_cast<std::int32_t>(value->as_int()) : 0;
}

// Rotates the row between −2° and 2° for ever, half a second a swing.
void Wiggle(engine::Node& row) {
  engine::Engine* running = engine::Engine::current();
  if (!running) return;
  // Sets one end of the swing. The tween starts from the angle it finds, so without this the row
  // would rock between 0° and 2°.
  row.transform().set_local_rotation(-2);
  running->tweens().rotate(row, 2, 0.5f).set_loops(engine::kEndless, engine::LoopType::Yoyo).set_ease(engine::Ease::InOutQuad);
}

}  // namespace

// Null when no engine runs or the search finds no results page, so callers have to check.
FinishDialogController* FinishDialogController::Instance() {
  engine::Engine* running = engine::Engine::current();
  return running ? running->scene_manager().find_component<FinishDialogController>(true) : nullptr;
}

// The order of the rewards is the finishing order: index 0 is first place. Rewards beyond the rows
// the prefab offers are not shown.
void FinishDialogController::EndGameShow(const Rewards& rewards) {
  IsEnable = true;
  // The field is static, so a prize left from an earlier match is dropped here before it could be
  // credited under this one.
  _continuedXp = 0;
  const auto state = MatchMakingController::State();
  const auto& data = DataManager::gameData();
  const std::string ownName = data.user.username.value_or("");
  int ownCoin = 0, ownXp = 0, ownRow = -1;
  std::uint8_t previousPoint = 0;
  // All rows are hidden first; a match with two players then leaves the third row and later ones
  // out of sight.
  for (auto& row : usersRows) Show(row.userRow, false);
  for (std::size_t i = 0; i < rewards.size() && i < usersRows.size(); ++i) {
    const auto& [sessionId, reward] = rewards[i];
    // May be null when the state or the player is gone. The row then has an empty name and score
    // 0, but still its prize.
    const auto player = state ? state->players->get(sessionId) : nullptr;
    UserRows& row = usersRows[i];
    Show(row.userRow, true);
    const std::uint8_t point = player ? player->point : 0;
    if (player && player->username == ownName) {
      if (row.userRow) Wiggle(*row.userRow);
      // The first two places count as a win: indexes 0 and 1 get the effect and the win sound,
      // index 2 and up the lose sound.
      if (i <= 1) {
        Show(winFallDownEffect, true);
        SoundEffectsController::PlayOneShot(winAudio, kSoundVolume, true);
        // NumberOfStartedGames was already raised when this match started, so the third match (3 >
        // 2) is the first to qualify by count.
        const bool experienced = data.localData.NumberOfStartedGames > 2 || data.user.level > 2;
        if (i == 0 && data.localData.wantShowRatings && experienced) {
          // The dialogs container is looked up when the delay is over, not now, because the page
          // may have closed by then.
          invoke(kRatingDelay, [] {
            if (auto* container = UiNavigationManager::NavigationManager::DialogsContainer()) {
              engine::Node& dialog = engine::instantiate_prefab(kRatingDialog, container);
              if (auto* message = dialog.get_component<Kavlo::Controllers::MessageController>()) message->Load();
            }
          });
        }
      } else {
        SoundEffectsController::PlayOneShot(loseAudio, kSoundVolume, true);
      }
      ownCoin = IntOf(reward, "coin");
      ownXp = IntOf(reward, "xp");
      ownRow = static_cast<int>(i);
    }
    Set(row.userName, player ? player->username : std::string());
    if (row._avatarController && player) row._avatarController->set_url(player->avatar);
    Set(row.scoreText, std::to_string(point));
    // Ties are found by comparing with the row above alone, so equal scores must be neighbours.
    // Scores 9, 7, 7, 5 give ranks 1, 2, 2, 4: the third row copies the "2", the fourth counts
    // from its index. The test for i > 0 comes first because previousPoint starts at 0 and row 0
    // has no row above it.
    if (i > 0 && point == previousPoint && usersRows[i - 1].rankingText) {
      Set(row.rankingText, usersRows[i - 1].rankingText->text());
    } else {
      Set(row.rankingText, std::to_string(i + 1));
    }
    previousPoint = point;
    Set(row.prize, " <sprite=1> <sprite=2> \n +" + std::to_string(IntOf(reward, "coin")) + " +" +
                       std::to_string(IntOf(reward, "xp")) + "  ");
  }
  if (auto* page = get_component<MorvaneEssentials::UiNavigationManager::PageController>()) {
    // The back key on the results is the continue button: both leave the match.
    if (!page->customOnBack.listener_count()) {
      // Reached only while the page has no listener; a second showing would otherwise stack
      // another one and run ShowRoadMap twice per key press.
      page->canGoBack = false;
      engine::Weak<FinishDialogController> self(this);
      page->customOnBack.add_listener(
          [self] {
            if (FinishDialogController* results = self.get()) results->ShowRoadMap();
          },
          this);
    }
    page->Load();
  }
  userXp = ownXp;
  // Zero-based, unlike the rank text: the third row gives 2. 0 also stands for an own player who
  // was not found.
  userRank = ownRow < 0 ? 0 : ownRow;
  _ownCoins = ownCoin;
  const std::size_t rankRow = ownRow < 0 ? 0 : static_cast<std::size_t>(ownRow);
  // Must be set before the credit and the analytics below, which build their ids from it, such as
  // RoomID + ".Rank2".
  _ownRankText = rankRow < usersRows.size() && usersRows[rankRow].rankingText ? usersRows[rankRow].rankingText->text()
                                                                               : std::string("1");
  AnalyticsHelper::SendUserBehavior("Game:FinishReward", "coin reward: " + std::to_string(ownCoin));
  // The back end counts the coins won as score too; the session follows it.
  MatchResources::Change(ownCoin, 0, ownCoin, "Winning", MatchMakingController::RoomID + ".Rank" + _ownRankText);
  AnalyticsHelper::DesignEvent("FinishGame:" + MatchMakingController::RoomID + ":Rank" + _ownRankText);
  MorvaneEssentials::LoadingController::Hide();
  Project::Common::Scripts::BackgroundMusicController::MusicStop();
}

void FinishDialogController::ShowRoadMap() {
  if (userXp >= 1) {
    // The top bar opens the level road for it: over the menu, not over this page, so the
    // experience waits for the game scene to go.
    _continuedXp = userXp;
    // The item id is built now because _ownRankText goes away with the page.
    _continuedXpItem = MatchMakingController::RoomID + ".Rank" + _ownRankText;
    // With userXp at 0, a second call before the scene is gone leaves the stored prize as it is.
    userXp = 0;
  }
  // The results page and the match's page under it close, and the scene with them.
  UiNavigationManager::NavigationManager::UnloadCurrentScene();
}

void FinishDialogController::CreditContinuedExperience() {
  if (_continuedXp < 1) return;
  const int xp = _continuedXp;
  // Cleared before the credit, so a repeated call finds nothing left to pay.
  _continuedXp = 0;
  MatchResources::Change(0, xp, 0, "Winning", _continuedXpItem);
}

void FinishDialogController::on_disable() { IsEnable = false; }

void FinishDialogController::reflect(engine::Reflection<FinishDialogController>& r) {
  r.field("winAudio", &FinishDialogController::winAudio)
      .field("loseAudio", &FinishDialogController::loseAudio)
      .field("winFallDownEffect", &FinishDialogController::winFallDownEffect)
      .field("usersRows", &FinishDialogController::usersRows)
      .method("ShowRoadMap", &FinishDialogController::ShowRoadMap);
}

// --- page animations --------------------------------------------------------------------------

void FinishPageAnimation::on_enable() {
  // Rows are collected and hidden on the first enabling alone; later ones keep the list. Hiding
  // them here keeps the page from flashing up complete before LoadCustom fades it in.
  if (_collected) return;
  _collected = true;
  children.clear();
  if (scorList)
    for (engine::Node* row : scorList->children()) children.push_back(row);
  auto transparent = [](engine::Node* node) {
    if (!node) return;
    if (auto* group = node->get_component<engine::ui::CanvasGroup>()) group->alpha = 0;
  };
  for (engine::Node* row : children) transparent(row);
  transparent(back);
}

void FinishPageAnimation::LoadCustom() {
  engine::Tweens& tweens = engine().tweens();
  if (back)
    if (auto* group = back->get_component<engine::ui::CanvasGroup>()) tweens.fade(*group, 1, 0.5f).link(*back);
  if (dialog) {
    dialog->transform().set_local_scale({1.3f, 1.2f});
    tweens.scale(*dialog, 1.0f, 1).set_ease(inTweenType);
  }
  for (std::size_t k = 0; k < children.size(); ++k) {
    engine::Node* row = children[k];
    // Row k starts k × 0.5 s in: row 0 at once, row 3 after 1.5 s. The 0.3 s fade ends before the
    // next row begins.
    const float delay = static_cast<float>(k) * 0.5f;
    if (auto* group = row->get_component<engine::ui::CanvasGroup>()) {
      // Needed again for a replay, since on_enable hides the rows just once.
      group->alpha = 0;
      tweens.fade(*group, 1, 0.3f).set_delay(delay).link(*row);
    }
    row->transform().set_local_scale({1.5f, 1.4f});
    tweens.scale(*row, 1.0f, 0.5f).set_delay(delay).set_ease(inTweenType);
  }
}

// children is left out because on_enable builds it from scorList.
void FinishPageAnimation::reflect(engine::Reflection<FinishPageAnimation>& r) {
  r.inherit<MorvaneEssentials::UiNavigationManager::PageAnimation>()
      .field("back", &FinishPageAnimation::back)
      .field("dialog", &FinishPageAnimation::dialog)
      .field("scorList", &FinishPageAnimation::scorList);
}

void GamePageAnimation::UnloadCustom() {
  if (timeUp) timeUp->set_active(true);
}

void GamePageAnimation::reflect(engine::Reflection<GamePageAnimation>& r) {
  r.inherit<MorvaneEssentials::UiNavigationManager::PageAnimation>().field("timeUp", &GamePageAnimation::timeUp);
}

}  // namespace Project::Game::Scripts

namespace engine {

// A missing member leaves its pointer as it was, null in a fresh row, and Show and Set skip nulls.
// A new field in UserRows needs a line here and in copy.
void FieldValue<Project::Game::Scripts::FinishDialogController::UserRows>::read(Row& out, const PrefabValue& v,
                                                                                PrefabReader& reader) {
  if (auto p = v.member("userRow")) FieldValue<Node*>::read(out.userRow, *p, reader);
  if (auto p = v.member("avatar")) FieldValue<client::RemoteImage*>::read(out._avatarController, *p, reader);
  if (auto p = v.member("userName")) FieldValue<ui::Text*>::read(out.userName, *p, reader);
  if (auto p = v.member("prize")) FieldValue<ui::Text*>::read(out.prize, *p, reader);
  if (auto p = v.member("scoreText")) FieldValue<ui::Text*>::read(out.scoreText, *p, reader);
  if (auto p = v.member("rankingText")) FieldValue<ui::Text*>::read(out.rankingText, *p, reader);
}

// The references go through the clone map instead of being assigned, so that a cloned page's rows
// can point at the clone's nodes.
void FieldValue<Project::Game::Scripts::FinishDialogController::UserRows>::copy(const Row& from, Row& to,
                                                                                const CloneMap& map) {
  FieldValue<Node*>::copy(from.userRow, to.userRow, map);
  FieldValue<client::RemoteImage*>::copy(from._avatarController, to._avatarController, map);
  FieldValue<ui::Text*>::copy(from.userName, to.userName, map);
  FieldValue<ui::Text*>::copy(from.prize, to.prize, map);
  FieldValue<ui::Text*>::copy(from.scoreText, to.scoreText, map);
  FieldValue<ui::Text*>::copy(from.rankingText, to.rankingText, map);
}

}  // namespace engine
