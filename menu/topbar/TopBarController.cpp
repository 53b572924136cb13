/*
 * Draws the session user's coins, experience, level and score, and animates changes to them. The
 * values live in DataManager::gameData().user; they are written and saved there, and the texts are
 * then drawn from it. ChangeUserResources starts the ChangeResources routine, which commits coins
 * and score and then shows coins, experience and score in that order. Experience goes through
 * XpUpdate, which awaits CheckForNextLevel when a level fills and reads the outcome from
 * _levelUpFailed and user.level. Prize and level-up dialogs are built from templates, and a
 * prize's coins and experience come back in through ChangeUserResources.
 */
#include "menu/topbar/TopBarController.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "app/sound/SoundEffectsController.h"
#include "backend/api/ServerApi.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"
#include "engine/core/scene_manager.h"
#include "engine/core/tween.h"
#include "engine/ui/world.h"
#include "menu/topbar/CoinCollider.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"
#include "menu/levelroad/SliderHandler.h"
#include "menu/rooms/RoomsController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"

namespace Kavlo::Controllers {

using platform::analytics::FlowType;
using platform::analytics::ResourceEvent;
using Project::Common::Controllers::DataManager;
using Project::Common::Scripts::SoundEffectsController;
using Project::Menu::Common::MenuController;
using Project::Menu::Common::MenuPage;

namespace {

// Plays the counting pop on a text's node (the scene gives it an animator with the clip).
void PlayCoinXpAdd(engine::Node* node) {
  if (node) engine::ui::play_clip(*node, std::string(TopBarController::CoinXpAddAnimation));
}

// A null node, or one without a Text, is skipped, so the results of find() can be passed in
// directly even when a template lacks that part.
void SetText(engine::Node* node, const std::string& text) {
  if (!node) return;
  if (auto* label = node->get_component_in_children<engine::ui::Text>(true)) label->set_text(text);
}

void Save() { DataManager::gameData().Save(); }

// Opens a dialog made from a template; it goes away when closed.
MessageController* OpenDialog(engine::Node& copy, std::string_view templatePath) {
  auto* dialog = copy.get_component_in_children<MessageController>(true);
  // Without a controller nothing could load or close the copy, so it is destroyed before the throw
  // instead of staying in the scene.
  if (!dialog) {
    copy.destroy();
    throw engine::PrefabError(std::string(templatePath) + ": the dialog needs a MessageController");
  }
  dialog->mustDestroyAfterUnload = true;
  dialog->Load();
  return dialog;
}

// Default stream formatting drops trailing zeros: 12 shows as "12" and 12.5 as "12.5", where
// std::to_string would give "12.000000".
std::string FloatText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// Null without a running engine as well as without a bar, so callers have to test the result each
// time.
TopBarController* TopBarController::Instance() {
  engine::Engine* engine = engine::Engine::current();
  return engine ? engine->scene_manager().find_component<TopBarController>() : nullptr;
}

void TopBarController::Refresh() {
  if (TopBarController* bar = Instance()) {
    bar->UpdateCoinText();
    bar->UpdateXpText();
    bar->UpdateScoreText();
  }
}

// Takes the new total, not a difference. The session is saved even when no bar is loaded; a bar
// that starts later draws the value through Refresh.
void TopBarController::UpdateCoin(std::int32_t amount) {
  DataManager::gameData().user.coin = amount;
  Save();
  if (TopBarController* bar = Instance()) bar->UpdateCoinText();
}

// Replaces all three numbers with totals. CheckForNextLevel uses it when the back end's reply
// brings no higher level.
void TopBarController::UpdateXp(std::int32_t xp, std::int32_t levelValue, std::int32_t nextXp) {
  auto& user = DataManager::gameData().user;
  user.next_xp = nextXp;
  user.level = levelValue;
  user.xp = xp;
  Save();
  if (TopBarController* bar = Instance()) bar->UpdateXpText();
}

void TopBarController::UpdateCoinText() {
  SetText(coinText, std::to_string(DataManager::gameData().user.coin));
  PlayCoinXpAdd(coinText);
}

void TopBarController::UpdateXpText() {
  const auto& user = DataManager::gameData().user;
  if (nextLevel) nextLevel->set_text(std::to_string(user.xp) + "/" + std::to_string(user.next_xp));
  if (level) level->set_text(std::to_string(user.level));
  // A zero in either number gives an empty bar and avoids a division by zero. 30 of 120 fills
  // 0.25; experience beyond next_xp, as a failed level-up can leave it, is capped at 1.
  if (barLevel)
    barLevel->fill_amount =
        user.xp == 0 || user.next_xp == 0 ? 0.f
                                          : std::min(1.f, static_cast<float>(user.xp) / static_cast<float>(user.next_xp));
  if (nextLevel) PlayCoinXpAdd(&nextLevel->node());
}

void TopBarController::UpdateScoreText() {
  SetText(scoreText, FloatText(DataManager::gameData().user.score));
  PlayCoinXpAdd(scoreText);
}

void TopBarController::ChangeUserResources(std::int32_t amountOfCoin, std::int32_t amountOfXp,
                                           std::int32_t amountOfScore, std::string itemType, std::string itemID,
                                           MessageController*, Kavlo::Models::Function onFinished, float startDelay) {
  TopBarController* bar = Instance();
  if (!bar) {
    const std::string error = "TopBarController.ChangeUserResources: no top bar is loaded";
    engine::Log::error(error);
    throw std::runtime_error(error);
  }
  bar->start_routine(bar->ChangeResources(amountOfCoin, amountOfXp, amountOfScore, std::move(itemType),
                                          std::move(itemID), std::move(onFinished), startDelay));
}

// The count stored in max_particles is the one CoinCollider takes down to zero before hiding the
// node. It is therefore set anew, and the node shown again, on each play.
void TopBarController::PlayEffect(engine::Node* effect, std::int32_t count) {
  if (!effect) return;
  effect->set_active(true);
  if (auto* particles = effect->get_component<engine::ui::UiParticleSystem>()) {
    particles->max_particles = count;
    particles->play();
  }
}

// Delays a text update by interruptTime so that the number changes while the particles are
// arriving. The weak reference covers a bar destroyed during the wait: the call then does nothing.
// The update reads the session when it fires, not when it was scheduled.
void TopBarController::AfterInterrupt(void (TopBarController::*update)()) {
  engine::Weak<TopBarController> self(this);
  engine().tweens().delayed_call(
      interruptTime, [self, update] {
        if (TopBarController* bar = self.get()) (bar->*update)();
      },
      this);
}

// ChangeResources moves the bar to index 1 while it shows gained coins and back to 0 at its end; a
// bar without a parent has no sibling order to change.
void TopBarController::MoveInParent(int index) {
  if (node().parent()) node().set_sibling_index(index);
}

// Strings and callback are taken by value because the routine resumes after the caller's own
// arguments are gone.
engine::Routine TopBarController::ChangeResources(std::int32_t amountOfCoin, std::int32_t amountOfXp,
                                                  std::int32_t amountOfScore, std::string itemType,
                                                  std::string itemID, Kavlo::Models::Function onFinished,
                                                  float startDelay) {
  // A positive delay holds back the commit as well as the animation: RenderPrize passes 2, so its
  // coins are added and saved two seconds later.
  if (startDelay > 0) co_await engine::wait_seconds(startDelay);
  auto& user = DataManager::gameData().user;
  // Coins and score are final once saved here, and what follows just shows them. Experience is
  // left out because it may fill a level; XpUpdate adds it step by step.
  user.coin += amountOfCoin;
  user.score += static_cast<float>(amountOfScore);
  Save();

  auto& analytics = Kavlo::Helpers::PlatformServices::Analytics();
  if (amountOfCoin > 0) {
    MoveInParent(1);
    co_await engine::wait_seconds(0.5f);
    analytics.resource_event(ResourceEvent{FlowType::Source, "Coin", static_cast<double>(amountOfCoin), itemType, itemID});
    SoundEffectsController::PlayOneShot(coinStartAudio, CoinVolume, true);
    // A gain of 50 coins sends 30 particles, yet the text rises by the full 50, since
    // UpdateCoinText reads the session and does not count arrivals.
    PlayEffect(coinCollectEffect, std::min(amountOfCoin, MostParticles));
    AfterInterrupt(&TopBarController::UpdateCoinText);
    // Longer than the default interruptTime of 1.5 seconds, so the coin text has changed before
    // the experience part begins.
    co_await engine::wait_seconds(3);
  } else if (amountOfCoin < 0) {
    UpdateCoinText();
    // The direction is carried by FlowType::Sink, so the amount is reported as positive: -20 coins
    // go out as 20.
    analytics.resource_event(ResourceEvent{FlowType::Sink, "Coin", static_cast<double>(-amountOfCoin), itemType, itemID});
  }

  if (amountOfXp > 0) {
    SoundEffectsController::PlayOneShot(coinStartAudio, CoinVolume, false);
    // XpUpdate moves a slider that belongs to the road page, so the page is opened first. A road
    // that is already active is not loaded again.
    if (auto* road = RoadMap(); road && !road->node().active_self()) road->Load();
    co_await engine::wait_seconds(0.5f);
    // The particles are capped; the experience itself is applied whole, so none is lost.
    PlayEffect(xpCollectEffect, std::min(amountOfXp, MostXpParticles));
    // Awaited, so the score part and onFinished come after any level-up reply has been handled.
    co_await XpUpdate(amountOfXp);
    co_await engine::wait_seconds(2);
  }

  if (amountOfScore > 0) {
    SoundEffectsController::PlayOneShot(coinStartAudio, ScoreVolume, true);
    PlayEffect(scoreCollectEffect, amountOfScore);
    AfterInterrupt(&TopBarController::UpdateScoreText);
  } else if (amountOfScore < 0) {
    UpdateScoreText();
  }

  // Coins and experience have been shown by now, but for a score gain the particles have just
  // started and the text changes later, after interruptTime.
  if (onFinished) onFinished();
  co_await engine::wait_seconds(0.5f);
  MoveInParent(0);
}

// Applies experience one level at a time. With 80 of 100 and an amount of 50, remaining is 20: the
// slider advances by 20, the level-up is requested, and the routine calls itself with the other 30
// against the new next_xp.
engine::Routine TopBarController::XpUpdate(std::int32_t amount) {
  if (amount <= 0) co_return;
  auto& user = DataManager::gameData().user;
  auto* road = RoadMap();
  SliderHandler* slider = road ? road->node().get_component_in_children<SliderHandler>(true) : nullptr;
  // Can be zero or negative after a failed level-up left xp at or past next_xp. Any gain then asks
  // the back end again, and the carry includes the earlier excess: 130 of 100 plus 10 gives
  // remaining -30 and carries 40.
  const std::int32_t remaining = user.next_xp - user.xp;
  if (amount < remaining) {
    if (slider) co_await slider->IncreaseXp(amount);
    user.xp += amount;
    Save();
    AfterInterrupt(&TopBarController::UpdateXpText);
    co_return;
  }
  if (slider) co_await slider->IncreaseXp(remaining);
  // CheckForNextLevel returns no value; a rise of user.level above this copy is the sign that the
  // level-up was granted.
  const std::int32_t levelBefore = user.level;
  co_await CheckForNextLevel();
  if (_levelUpFailed) {
    // The back end holds the experience; show it all until the level-up succeeds later.
    user.xp += amount;
    Save();
    UpdateXpText();
    co_return;
  }
  if (user.level <= levelBefore) co_return;  // the back end's values stand as they came
  // A granted level-up changes level, next_xp and coins but leaves xp as it was, so the old
  // level's experience is cleared here before the rest is added.
  user.xp = 0;
  Save();
  // The texts are set directly because UpdateXpText would play the pop again, right after the
  // Refresh in CheckForNextLevel.
  if (nextLevel) nextLevel->set_text("0/" + std::to_string(user.next_xp));
  if (level) level->set_text(std::to_string(user.level));
  if (barLevel) barLevel->fill_amount = 0;
  // An exact fill leaves nothing to carry, so no further IncreaseXp follows and the slider gets
  // ChangeCurrentCell instead.
  if (amount - remaining >= 1)
    co_await XpUpdate(amount - remaining);
  else if (slider)
    slider->ChangeCurrentCell();
}

engine::Routine TopBarController::CheckForNextLevel() {
  // The callbacks share ownership of these values, so a reply that arrives after the routine has
  // been dropped still writes to live memory. Each callback sets done last, once its result is in
  // place.
  auto done = std::make_shared<bool>(false);
  auto reply = std::make_shared<std::optional<Kavlo::Models::LevelUpModel>>();
  auto error = std::make_shared<std::string>();
  Api::ServerApi::LevelUp(
      this,
      [done, reply](std::int64_t, Kavlo::Models::LevelUpModel result) {
        *reply = std::move(result);
        *done = true;
      },
      [done, error](std::int64_t, std::string text, std::optional<Kavlo::Models::KavloModel>) {
        *error = std::move(text);
        *done = true;
      });
  auto finished = engine::wait_until([done] { return *done; });
  co_await finished;

  // The reply stays empty when the error callback ran. XpUpdate reads this flag right after its
  // wait to decide whether to keep the experience locally.
  _levelUpFailed = !reply->has_value();
  if (_levelUpFailed) {
    MessageController::ShowCheckInternetConnection();
    engine::Log::error(std::string(LevelUpErrorLog) + *error);
    co_return;
  }
  const Kavlo::Models::LevelUpModel& up = **reply;
  auto& user = DataManager::gameData().user;
  const std::int32_t storedLevel = user.level;
  // No rise was granted, for instance stored level 5 and reply level 5. The back end's numbers
  // replace the local ones, even if its level is lower, and XpUpdate then stops without carrying
  // anything on.
  if (storedLevel >= up.level) {
    engine::Log::info(NoLevelUpLog);
    UpdateXp(up.xp, up.level, up.nextXp);
    co_return;
  }
  // The token belongs to the level being left: from level 3 it is index 2, "lv03cp". Level 0 and
  // levels above 20 have no token and send nothing, which also keeps the index inside the array.
  if (storedLevel >= 1 && storedLevel <= static_cast<std::int32_t>(completeLevelEventTokens.size()))
    Kavlo::Helpers::PlatformServices::Analytics().attribution_event(completeLevelEventTokens[storedLevel - 1]);
  Kavlo::Helpers::PlatformServices::Analytics().progression_start("Level_" + std::to_string(up.level));
  ShowLevelUpDialog(up, storedLevel);
  // The back end may pass several levels at once and pays the new levels' coins: take both.
  user.level = up.level;
  user.next_xp = up.nextXp;
  if (up.rewards) user.coin += up.rewards->coin;
  Save();
  Refresh();
}

// Rooms "A" and "B" give A, NameJoiner, B and then Unlocked; without any room the line is
// WellDone.
std::string TopBarController::UnlockedRoomsMessage(const std::vector<std::string>& roomNames) {
  if (roomNames.empty()) return std::string(WellDone);
  std::string joined;
  for (const std::string& name : roomNames) {
    if (!joined.empty()) joined += NameJoiner;
    joined += name;
  }
  return joined + std::string(Unlocked);
}

// The page is cached through a weak reference, so a destroyed page reads as null and starts a new
// search. The search needs the PageController on the same node as the SliderHandler. The raw
// roadMap is updated alongside, but it cannot tell that its page is gone, so read the page through
// this method.
MorvaneEssentials::UiNavigationManager::PageController* TopBarController::RoadMap() {
  if (auto* page = _roadMap.get()) return page;
  auto* slider = engine().scene_manager().find_component<SliderHandler>(true);
  auto* page = slider ? slider->node().get_component<MorvaneEssentials::UiNavigationManager::PageController>() : nullptr;
  _roadMap = page;
  roadMap = page;
  return page;
}

// The lower bound is excluded and the upper included: a move from 3 to 5 lists rooms with
// UnlockLevel 4 and 5, not those of 3, which were open already. Hidden and unnamed rooms are left
// out.
std::vector<std::string> TopBarController::UnlockedRoomNames(std::int32_t storedLevel, std::int32_t newLevel) {
  std::vector<std::string> names;
  for (const Kavlo::Models::RoomModel& room : DataManager::gameData().Rooms)
    if (!room.Hidden && room.RoomName && !room.RoomName->empty() && storedLevel < room.UnlockLevel &&
        room.UnlockLevel <= newLevel)
      names.push_back(*room.RoomName);
  return names;
}

void TopBarController::ShowLevelUpDialog(const Kavlo::Models::LevelUpModel& reply, std::int32_t storedLevel) {
  // The rooms page, when built, opens the new level's cards at once.
  for (const auto& card : RoomsController::Rooms)
    if (card) RoomsController::UnlockRoomCheck(*card, reply.level);
  // The room cards above are updated even without a container; just the dialog depends on one.
  if (!container) return;
  engine::Node& copy = engine::instantiate_prefab(LevelUpTemplate, container);
  if (engine::Node* levelText = copy.find("Dialog/Level")) SetText(levelText, std::to_string(reply.level));
  if (engine::Node* message = copy.find("Dialog/Message"))
    SetText(message, UnlockedRoomsMessage(UnlockedRoomNames(storedLevel, reply.level)));
  if (engine::Node* rewards = copy.find("Dialog/Rewards")) {
    const std::int32_t coins = reply.rewards ? reply.rewards->coin : 0;
    const auto sundry = splitRewards(reply.rewards && reply.rewards->sundry ? *reply.rewards->sundry : "");
    std::string text = coins > 0 ? "<sprite=1> +" + std::to_string(coins) : "";
    // "skips" is not among the defaults of splitRewards, so it may be absent and is looked up with
    // find, which adds no entry. The three spaces appear only when a coin part precedes it.
    if (auto skips = sundry.find("skips"); skips != sundry.end() && skips->second != "0")
      text += (text.empty() ? "" : "   ") + std::string("پرش +") + skips->second;
    // With neither coins nor skips the text is empty and the rewards node is hidden.
    rewards->set_active(!text.empty());
    SetText(rewards, text);
  }
  OpenDialog(copy, LevelUpTemplate);
}

void TopBarController::GetPrizes(const std::string& prizeCode) {
  MorvaneEssentials::LoadingController::Show();
  Api::ServerApi::GetPrize(
      this, prizeCode,
      [prizeCode](std::int64_t, Kavlo::Models::PrizeModel prize) {
        MorvaneEssentials::LoadingController::Hide();
        RenderPrize({std::move(prize)}, prizeCode);
      },
      [](std::int64_t code, std::string, std::optional<Kavlo::Models::KavloModel> data) {
        MorvaneEssentials::LoadingController::Hide();
        // Code 400 is answered with the back end's own description, or an empty one if it sent
        // none; any other code is shown as a connection problem.
        if (code == 400) {
          const std::string description = data && data->description ? *data->description : "";
          MessageController::ShowAlertDialog(std::string(PrizeFailedTitle), description,
                                             std::vector<ButtonDetails>{}, nullptr,
                                             DialogShowType::ImmediatelyAboveOthers, true, true, false, false);
        } else {
          MessageController::ShowCheckInternetConnection();
        }
      });
}

// Opens one dialog per prize and credits each separately. A top bar must be loaded, because
// ChangeUserResources throws without one.
void TopBarController::RenderPrize(const std::vector<Kavlo::Models::PrizeModel>& prizes, const std::string& prizeCode) {
  engine::Node* dialogs = UiNavigationManager::NavigationManager::DialogsContainer();
  if (!dialogs) {
    engine::Log::error("TopBarController.RenderPrize: no dialogs container");
    return;
  }
  for (const Kavlo::Models::PrizeModel& prize : prizes) {
    engine::Node& copy = engine::instantiate_prefab(PrizeDialogTemplate, dialogs);
    SetText(copy.find("Dialog/Title"), prize.title.value_or(""));
    SetText(copy.find("Dialog/Body/Description"), prize.description.value_or(""));
    engine::Node* items = copy.find("Dialog/Body/Items");
    std::int32_t coin = 0, xp = 0;
    for (const Kavlo::Models::PrizeItem& item : prize.prizes) {
      const std::string type = item.type.value_or("");
      std::string text;
      if (type == "coin") {
        text = "<size=55><sprite=1><size=36>\n+" + std::to_string(item.amount);
        coin = item.amount;
      } else if (type == "xp") {
        text = "<size=55><sprite=2><size=36>\n+" + std::to_string(item.amount);
        xp = item.amount;
      } else {
        // Other types are displayed by their name and amount; the call below passes on just coins
        // and experience.
        text = type + "\n" + std::to_string(item.amount);
      }
      if (items) SetText(&engine::instantiate_prefab(PrizeCellTemplate, items), text);
    }
    MessageController* dialog = OpenDialog(copy, PrizeDialogTemplate);
    ChangeUserResources(coin, xp, 0, "FreeResource", "FreeCoinAndXP_" + prizeCode, dialog, {}, 2.0f);
  }
}

std::map<std::string, std::string> TopBarController::splitRewards(std::string_view Rewards) {
  // Keys in the text overwrite these defaults, a repeated key keeps its last value, and unknown
  // keys are added. The map owns copies, so the text passed in need not outlive the call.
  std::map<std::string, std::string> result = {
      {"coin", "0"}, {"double_coin", "false"}, {"xp", "0"}, {"sundry", "0"}, {"score", "0"}};
  std::size_t start = 0;
  // The last piece has no comma and ends at size(), which puts start one past the end and stops
  // the loop. "coin:50,xp:10" has 13 characters: pieces start at 0 and 8, then start becomes 14.
  while (start <= Rewards.size() && !Rewards.empty()) {
    const std::size_t comma = std::min(Rewards.find(',', start), Rewards.size());
    const std::string_view piece = Rewards.substr(start, comma - start);
    // A piece without a colon carries no value: it is skipped.
    if (const std::size_t colon = piece.find(':'); colon != std::string_view::npos)
      result[std::string(piece.substr(0, colon))] = std::string(piece.substr(colon + 1));
    start = comma + 1;
  }
  return result;
}

// The keys are the node names under ResourceBar and are case-sensitive: "Score" has a text,
// "score" gets the empty string.
std::string TopBarController::TooltipText(std::string_view itemName) {
  if (itemName == "coin") return "با سکه میتونی راحت تر رقیبات رو \n شکست بدی و سریعتر پیشرفت کنی.";
  if (itemName == "Score")
    return "سعی کن با بردن رقابت هات\n آی کیو رو زیاد کنی. چون باعث\n میشه تو رتبه بندی بیای بالا.";
  if (itemName == "level")
    return "هر چی بیشتر بازی کنی تجربه ات هم\n زیاد میشه. با به دست آوردن تعداد\nخاصی تجربه میری به سطح بعد و\nهر "
           "چی هم که سطحت بیشتر بشه،\n باعث میشه امکانات بیشتری از بازی\n برات باز بشن.";
  return "";
}

void TopBarController::ShowTooltip(engine::Node& item) {
  if (!container) return;
  MessageController::ShowToolTip(*this, TooltipText(item.name()), item, *container, true, {}, false, std::nullopt,
                                 true);
}

// The node's own name selects the text in TooltipText, so renaming it in the scene means changing
// both this path and the key there.
void TopBarController::ShowCoinTooltip() {
  if (engine::Node* item = node().find("ResourceBar/coin")) ShowTooltip(*item);
}
void TopBarController::ShowScoreTooltip() {
  if (engine::Node* item = node().find("ResourceBar/Score")) ShowTooltip(*item);
}
void TopBarController::ShowLevelTooltip() {
  if (engine::Node* item = node().find("ResourceBar/level")) ShowTooltip(*item);
}

void TopBarController::GoToShop() { MenuController::ChangePage(MenuPage::Shop); }
void TopBarController::CallSettings() { MenuController::OpenSettings(); }
void TopBarController::ChangeScene(const std::string& scene) { engine().scene_manager().load_async(scene); }

void TopBarController::awake() {
  // RoadMap reads the weak reference, so the page named by the scene is copied into it before
  // anything asks for the road.
  _roadMap = roadMap;
  // The counters pop when their number changes; a node that brings its own clip keeps it.
  for (engine::Node* counter : {coinText, scoreText, nextLevel ? &nextLevel->node() : nullptr}) {
    if (!counter) continue;
    auto* animator = counter->get_component<engine::ui::Animator>();
    if (!animator) animator = &counter->add_component<engine::ui::Animator>();
    if (animator->has_clip(std::string(CoinXpAddAnimation))) continue;
    // Pairs of time and scale: up from 1 to 1.25 at 0.12 seconds and back to 1 at 0.35, the clip's
    // length. Ending at 1 returns the text to its normal size.
    const std::vector<std::pair<float, float>> pop = {{0.f, 1.f}, {0.12f, 1.25f}, {0.35f, 1.f}};
    animator->add_clip({std::string(CoinXpAddAnimation), 0.35f, false,
                        {{"", engine::ui::AnimatedProperty::ScaleX, pop}, {"", engine::ui::AnimatedProperty::ScaleY, pop}}});
  }
}

// Refresh plays the pop at once, so it relies on awake having given the counters their clip.
void TopBarController::start() { Refresh(); }

// The tooltip methods are private and can be registered because this function is a member. The
// strings are the names that scene data uses, so a renamed member should keep its string.
void TopBarController::reflect(engine::Reflection<TopBarController>& r) {
  r.field("container", &TopBarController::container)
      .field("coinText", &TopBarController::coinText)
      .field("scoreText", &TopBarController::scoreText)
      .field("level", &TopBarController::level)
      .field("nextLevel", &TopBarController::nextLevel)
      .field("barLevel", &TopBarController::barLevel)
      .field("coinStartAudio", &TopBarController::coinStartAudio)
      .field("levelUpAudio", &TopBarController::levelUpAudio)
      .field("newGameAudio", &TopBarController::newGameAudio)
      .field("coinCollectEffect", &TopBarController::coinCollectEffect)
      .field("xpCollectEffect", &TopBarController::xpCollectEffect)
      .field("scoreCollectEffect", &TopBarController::scoreCollectEffect)
      .field("roadMap", &TopBarController::roadMap)
      .field("interruptTime", &TopBarController::interruptTime)
      .field("closeBtn", &TopBarController::closeBtn)
      .method("ShowCoinTooltip", &TopBarController::ShowCoinTooltip)
      .method("ShowScoreTooltip", &TopBarController::ShowScoreTooltip)
      .method("ShowLevelTooltip", &TopBarController::ShowLevelTooltip)
      .method("GoToShop", &TopBarController::GoToShop)
      .method("CallSettings", &TopBarController::CallSettings);
}

// Has to run before a prefab or scene that names either component is loaded.
void RegisterTopBarComponents() {
  engine::register_component<TopBarController>("TopBarController");
  engine::register_component<CoinCollider>("CoinCollider");
}

}  // namespace Kavlo::Controllers
