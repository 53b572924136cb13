// The top bar of the menu: resource changes committed, reported and animated; experience
// that fills a level asking the real back end for the level-up; prize codes and tooltips.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/geometry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particles.h"
#include "engine/ui/widgets.h"
#include "tests/menu_topbar/topbar_fixture.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"

namespace topbar_test {
namespace {

using Kavlo::Controllers::MessageController;

// Checks how a change of coins, experience or score travels through the top bar: into the session,
// out to analytics, through the particles and finally into the labels. Coins and score are
// committed at once and shown later, while experience first fills the level road and is committed
// after that. A full level sends a request to the back end, whose reply decides the new level, the
// rest of the experience and the coins. Tests therefore set the session, and where needed the back
// end's player, before they load the menu and make the change. Stepping frames is enough for
// animations; replies need run_until or run_seconds, which let the network answer between frames.
class TopBar : public TopBarTest {
 protected:
  const std::string& label(const std::string& path) { return h_.node(path).get_component<engine::ui::Text>()->text(); }
  // Returned by value, so a reading stays as it was when later frames change the label.
  std::string coin_text() { return label(kResources + "coin/Amount"); }
  std::string xp_text() { return label(kResources + "level/Xp"); }
  // The open copy of a dialog template under the dialogs container, or null.
  engine::Node* dialog(const std::string& name) {
    // An open copy's name need only begin with the template's name, which is what rfind with
    // position 0 tests. Copies that are inactive or already being destroyed are skipped, so a
    // dialog on its way out does not count as open.
    for (engine::Node* child : h_.node("NavigationManager - main/Dialogs").children())
      if (child->name().rfind(name, 0) == 0 && child->active_in_hierarchy() && !child->is_destroying()) return child;
    return nullptr;
  }
  bool open(const std::string& name) { return dialog(name) != nullptr; }
  // Throws when the dialog, the path or its text is missing, so that a dialog that never opened
  // cannot pass for one with an empty text.
  std::string text_in(const std::string& name, const std::string& path) {
    engine::Node* shown = dialog(name);
    engine::Node* at = shown ? shown->find(path) : nullptr;
    auto* text = at ? at->get_component<engine::ui::Text>() : nullptr;
    if (!text) throw std::runtime_error("no text at " + name + "/" + path);
    return text->text();
  }
};

TEST_F(TopBar, TheBarShowsTheSessionWhenTheMenuOpens) {
  player(4, 30, 120, 1250, 87.5f);
  load_menu();
  EXPECT_EQ(coin_text(), "1250");
  EXPECT_EQ(xp_text(), "30/120");
  EXPECT_EQ(label(kResources + "level/Badge/Number"), "4");
  EXPECT_EQ(label(kResources + "Score/Amount"), "87.5");
  // 30 of 120 points is a quarter of the bar.
  EXPECT_FLOAT_EQ(bar().barLevel->fill_amount, 0.25f);
}

TEST_F(TopBar, CoinCountsOfUpToSevenDigitsNeverTouchThePlusButtonOrTheCoin) {
  DataManager::gameData().localData.NumberOfStartedGames = 3;  // the "+" shows
  player(6, 260, 525, 0);
  load_menu();
  ASSERT_TRUE(h_.node(kResources + "PlusButton").active_in_hierarchy());
  auto rect = [&](const std::string& path) {
    return h_.node(kResources + path).get_component<engine::ui::RectTransform>()->screen_rect();
  };
  // From left to right the bar holds the button, the pill with the count and its coin, and then
  // the score; the checks below compare edges in that order.
  const engine::render::RectF plus = rect("PlusButton"), pill = rect("coin"), icon = rect("coin/Icon");
  EXPECT_GE(pill.x, plus.x + plus.w) << "the pill starts where the button ends";
  EXPECT_LE(pill.x + pill.w, rect("Score").x);
  auto& amount = *h_.node(kResources + "coin/Amount").get_component<engine::ui::Text>();
  // The counts run from one digit to seven, with different digits among the seven-digit ones
  // because their widths can differ.
  for (const int coins : {0, 7, 42'000, 999'999, 1'234'567, 8'888'888, 9'999'999}) {
    SCOPED_TRACE(coins);
    TopBarController::UpdateCoin(coins);
    h_.step_seconds(1);  // the counter's bounce is over
    ASSERT_EQ(amount.text(), std::to_string(coins));
    // The layout's bounds measure the digits themselves. The node's own rectangle would stay clear
    // of the button even if the digits ran out of it.
    const auto& layout = amount.layout(h_.screen().services(), *amount.rect_transform());
    EXPECT_FALSE(layout.overflows) << "shrunk to fit, never cut";
    const engine::render::RectF digits = layout.bounds;
    EXPECT_GE(digits.x, plus.x + plus.w + 8) << "clear of the button";
    EXPECT_LE(digits.x + digits.w, icon.x) << "clear of the coin";
    EXPECT_GE(digits.y, pill.y);
    EXPECT_LE(digits.y + digits.h, pill.y + pill.h);
  }
}

TEST_F(TopBar, AGainOf45CoinsCommitsAtOnceSends30ParticlesAndCountsAfterTheirStart) {
  player(3, 0, 100, 100);
  load_menu();
  int arrived = 0;
  effect("CoinEffect").particle_arrived.connect([&](engine::ui::UiParticleSystem&) { ++arrived; });
  TopBarController::ChangeUserResources(45, 0, 0, "FreeResource", "FreeCoin4.Shop");
  // The session and the saved copy have the coins before a single frame runs, so leaving during
  // the animation loses nothing; the label still shows the old count.
  EXPECT_EQ(user().coin, 145);
  EXPECT_EQ(Kavlo::Helpers::GameData::Load().user.coin, 145);  // saved
  EXPECT_EQ(coin_text(), "100");
  h_.step_seconds(0.55);  // the particles start
  EXPECT_TRUE(h_.node(kBar + "Effects/CoinEffect").active_self());
  const auto resource = told("game", "resource");
  ASSERT_EQ(resource.size(), 1u);
  EXPECT_EQ(resource[0].text("flow"), "source");
  EXPECT_EQ(resource[0].text("amount"), "45.0");
  EXPECT_EQ(resource[0].text("item_id"), "FreeCoin4.Shop");
  // 0.55 + 1.4 = 1.95 s after the change, just short of the 0.5 s delay plus 1.5 s at which the
  // count moves. The next step goes to 2.15 s, just past it.
  h_.step_seconds(1.4);
  EXPECT_EQ(coin_text(), "100");
  h_.step_seconds(0.2);  // 1.5 s after the start
  EXPECT_EQ(coin_text(), "145");
  h_.step_seconds(2);
  // The particles do not stand for one coin each: 45 coins send 30, just as 50 points of
  // experience do further down, while 20 points send 20.
  EXPECT_EQ(arrived, 30);
  // The collector counted every one in and put the effect away.
  EXPECT_EQ(effect("CoinEffect").max_particles, 0);
  EXPECT_FALSE(h_.node(kBar + "Effects/CoinEffect").active_self());
}

TEST_F(TopBar, ALossUpdatesAtOnceWithASinkEventAndNoParticles) {
  player(3, 0, 100, 100);
  load_menu();
  // The direction is told by the flow and not by a sign: a change of -20 is reported as a sink of
  // "20.0".
  TopBarController::ChangeUserResources(-20, 0, 0, "EntryFee", "7.Start");
  h_.step_frames();
  EXPECT_EQ(coin_text(), "80");
  const auto resource = told("game", "resource");
  ASSERT_EQ(resource.size(), 1u);
  EXPECT_EQ(resource[0].text("flow"), "sink");
  EXPECT_EQ(resource[0].text("amount"), "20.0");
  EXPECT_EQ(resource[0].text("item_type"), "EntryFee");
  h_.step_seconds(1);
  EXPECT_FALSE(h_.node(kBar + "Effects/CoinEffect").active_self());
}

TEST_F(TopBar, AnXpGainOf50Sends30ParticlesAndKeepsAllOfIt) {
  player(2, 10, 165);
  load_menu();
  TopBarController::ChangeUserResources(0, 50);
  h_.step_seconds(0.55);
  EXPECT_EQ(effect("XpEffect").max_particles, 30);
  // About 4.75 s after the change, both the road's bar and the top bar have finished. The 30
  // particles do not limit the gain: 10 + 50 = 60.
  h_.step_seconds(4.2);  // the road's bar fills first
  EXPECT_EQ(user().xp, 60);
  EXPECT_EQ(xp_text(), "60/165");
}

TEST_F(TopBar, ExperienceOpensTheLevelRoadAndFillsTheNextLevelsBarBeforeTheBarsOwn) {
  player(2, 10, 165);
  load_menu();
  TopBarController::ChangeUserResources(0, 20);
  h_.step_seconds(0.6);
  ASSERT_TRUE(h_.node("Menu/Pages/RoadMap").active_in_hierarchy());
  // A level 2 player's progress is shown in the cell of the level being worked towards, here level
  // 3.
  const std::string cell = "Menu/Pages/RoadMap/Road/Content/Cell 3/";
  auto* burst = h_.node(cell + "XpBurst").get_component<engine::ui::UiParticleSystem>();
  EXPECT_EQ(burst->max_particles, 20);
  EXPECT_GT(burst->particle_count(), 0);
  EXPECT_EQ(label(cell + "Progress/Amount"), "10/165");
  // The checks stand at 2.9, 3.1 and 4.7 s after the change. At 2.9 s the session still has 10
  // points, at 3.1 s the session and the road have 30 while the top bar shows 10, and by 4.7 s the
  // top bar has caught up.
  h_.step_seconds(2.3);  // the road's bar is filling; the session takes the points after it
  EXPECT_EQ(user().xp, 10);
  h_.step_seconds(0.2);
  EXPECT_EQ(label(cell + "Progress/Amount"), "30/165");
  EXPECT_EQ(user().xp, 30);
  EXPECT_EQ(xp_text(), "10/165");
  h_.step_seconds(1.6);
  EXPECT_EQ(xp_text(), "30/165");
}

TEST_F(TopBar, AfterTheMenuIsLoadedAgainExperienceFillsTheNewMenusRoad) {
  player(2, 10, 165);
  load_menu();
  load_menu();  // the bar lives on; the road page it was given went with the first menu
  TopBarController::ChangeUserResources(0, 20);
  h_.step_seconds(0.6);
  EXPECT_TRUE(h_.node("Menu/Pages/RoadMap").active_in_hierarchy());
  // 5.1 s in all, which is past the 4.7 s by which the same gain has reached the top bar in a menu
  // loaded once.
  h_.step_seconds(4.5);
  EXPECT_EQ(label("Menu/Pages/RoadMap/Road/Content/Cell 3/Progress/Amount"), "30/165");
  EXPECT_EQ(xp_text(), "30/165");
}

TEST_F(TopBar, ScoreAndOnFinishedComeAfterTheCoinsAndTheBarReturnsToItsPlace) {
  player(2, 0, 165, 100, 10);
  load_menu();
  const int place = h_.node(kBar).sibling_index();
  int finished = 0;
  TopBarController::ChangeUserResources(5, 0, 3, "Winning", "7.Rank1", nullptr, [&] { ++finished; });
  // Like coins, the score is committed at once, 10 + 3 = 13; only its particles and label wait for
  // the coins.
  EXPECT_FLOAT_EQ(user().score, 13);
  h_.step_seconds(0.1);
  // The bar has sibling index 1 while the animation runs and must be back at 0 once the score has
  // been counted.
  EXPECT_EQ(h_.node(kBar).sibling_index(), 1);
  // 0.1 + 3.3 = 3.4 s is just before the coins' end at 3.5 s, and the next step reaches 3.7 s. The
  // callback comes with the start of the score's particles, not after them.
  h_.step_seconds(3.3);  // the coins' 0.5 + 3 s
  EXPECT_EQ(finished, 0);
  h_.step_seconds(0.3);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(effect("ScoreEffect").max_particles, 3);
  h_.step_seconds(1.6);
  EXPECT_EQ(label(kResources + "Score/Amount"), "13");
  EXPECT_EQ(h_.node(kBar).sibling_index(), 0);
  // Checked again after the score's own animation, because the callback must not run a second time
  // at its end.
  EXPECT_EQ(finished, 1);
  (void)place;
}

TEST_F(TopBar, WithoutATopBarTheChangeIsRefusedAndNothingIsCommitted) {
  // No menu is loaded in this test, so there is no bar. The refusal has to come before the commit,
  // or the player would keep coins from a call that threw.
  player(2, 0, 165, 100);
  engine::LogCapture log;
  EXPECT_THROW(TopBarController::ChangeUserResources(50), std::runtime_error);
  EXPECT_EQ(user().coin, 100);
  EXPECT_EQ(log.count(engine::LogLevel::Error, "no top bar"), 1);
}

TEST_F(TopBar, AGainThatExactlyFillsTheLevelLevelsUpOnTheBackEndAndStartsTheNextLevel) {
  // 90 + 10 equals the 100 the level needs, so reaching the limit counts as filling it and nothing
  // is left over. An ASSERT that fails inside the helper leaves only the helper, so the checks
  // below would still run.
  level_up_from_one();
  EXPECT_EQ(user().xp, 0);
  EXPECT_EQ(user().next_xp, 165);
  EXPECT_EQ(user().coin, 170);  // the back end paid level 2's 70 coins
  EXPECT_EQ(xp_text(), "0/165");
  EXPECT_EQ(label(kResources + "level/Badge/Number"), "2");
  ASSERT_TRUE(open("LevelUpBack"));
  EXPECT_EQ(text_in("LevelUpBack", "Dialog/Level"), "2");
  EXPECT_EQ(text_in("LevelUpBack", "Dialog/Message"), "آفرین!");
  EXPECT_EQ(text_in("LevelUpBack", "Dialog/Rewards"), "<sprite=1> +70");
  const auto attribution = level_attribution();
  ASSERT_EQ(attribution.size(), 1u);
  // The first token in the list belongs to the completion that brings the player to level 2.
  EXPECT_EQ(attribution[0].text("token"), bar().completeLevelEventTokens[0]);
  const auto progression = level_ups();
  ASSERT_EQ(progression.size(), 1u);
  EXPECT_EQ(progression[0].text("progression"), "Level_2");
}

TEST_F(TopBar, TheLevelUpDialogNamesTheShownRoomsTheNewLevelOpens) {
  auto room = [](const char* name, int unlockLevel, bool hidden) {
    Kavlo::Models::RoomModel r;
    r.RoomName = name, r.UnlockLevel = unlockLevel, r.Hidden = hidden;
    return r;
  };
  // Only the two shown rooms with unlock level 2 may be named: level 1 was open before, level 3 is
  // still closed and one level 2 room is hidden. The list is set before the helper runs, because
  // the helper's player call saves the session.
  DataManager::gameData().Rooms = {room("برنزی", 1, false), room("نقره‌ای", 2, false), room("طلایی", 2, false),
                                   room("مخفی", 2, true), room("الماس", 3, false)};
  level_up_from_one();
  EXPECT_EQ(text_in("LevelUpBack", "Dialog/Message"), "نقره‌ای و طلایی بازگشایی شد!");
}

TEST_F(TopBar, ALevelUpOpensTheRoomCardsOfTheNewLevel) {
  auto room = [](const char* id, const char* name, int unlockLevel) {
    Kavlo::Models::RoomModel r;
    r.RoomID = id, r.RoomName = name, r.UnlockLevel = unlockLevel;
    return r;
  };
  DataManager::gameData().Rooms = {room("beginners", "اتاق تازه‌کارها", 1), room("classic", "اتاق کلاسیک", 2),
                                   room("speed", "اتاق سرعت", 5)};
  // The steps of level_up_from_one are written out here, because the rooms page has to be opened
  // between loading the menu and the gain.
  player(1, 90, 100, 100);
  server_player(1, 100);
  load_menu();
  Project::Menu::Common::MenuController::ChangePage(Project::Menu::Common::MenuPage::Rooms);
  h_.step_seconds(0.5);
  const std::string cards = "Menu/Pages/Rooms/List/Content/";
  ASSERT_TRUE(h_.node(cards + "Room classic/Lock").active_self());
  TopBarController::ChangeUserResources(0, 10);
  ASSERT_TRUE(run_until([&] { return user().level == 2; }));
  EXPECT_EQ(text_in("LevelUpBack", "Dialog/Message"), "اتاق کلاسیک بازگشایی شد!");
  // The card was locked above and opens without another load_menu, so the level-up itself must
  // refresh it. The level 5 card shows that the others are not unlocked along with it.
  EXPECT_FALSE(h_.node(cards + "Room classic/Lock").active_self());
  EXPECT_TRUE(h_.node(cards + "Room classic").get_component<engine::ui::Button>()->interactable);
  EXPECT_TRUE(h_.node(cards + "Room speed/Lock").active_self());
  EXPECT_FALSE(h_.node(cards + "Room speed").get_component<engine::ui::Button>()->interactable);
}

TEST_F(TopBar, AGainBeyondTheLevelCarriesTheRestIntoTheNewLevel) {
  player(1, 90, 100, 100);
  // Both sides count the same total, 90 + 35 = 125. Level 1 takes 100 of it, which leaves 25 for
  // level 2.
  server_player(1, 125);
  load_menu();
  TopBarController::ChangeUserResources(0, 35);
  ASSERT_TRUE(run_until([&] { return user().level == 2; }));
  run_seconds(4.5);  // the rest fills the new level's bar on the road, then the top bar's
  EXPECT_EQ(user().xp, 25);
  EXPECT_EQ(xp_text(), "25/165");
}

TEST_F(TopBar, ALevelUpThatPassesSeveralLevelsOnTheBackEndTakesTheRepliedLevel) {
  player(1, 90, 100, 100);
  // Level 1 takes 100 points and level 2 takes 165, so 265 just reaches level 3. The session
  // itself counts only 100 points, enough for level 2, and so the level must come from the reply.
  server_player(1, 265);  // a match there paid enough for levels 2 and 3
  load_menu();
  TopBarController::ChangeUserResources(0, 10);
  ASSERT_TRUE(run_until([&] { return user().level == 3; }));
  run_seconds(1.5);
  EXPECT_EQ(user().next_xp, 240);
  EXPECT_EQ(user().coin, 250);  // 70 + 80 paid for the two levels
  EXPECT_EQ(text_in("LevelUpBack", "Dialog/Level"), "3");
}

TEST_F(TopBar, AReplyLevelNotAboveTheStoredOneTakesTheBackEndsValues) {
  player(1, 90, 100, 100);
  server_player(1, 40);  // the back end has not seen this experience
  load_menu();
  engine::LogCapture log;
  TopBarController::ChangeUserResources(0, 10);
  // The level stays at 1, so there is no change of level to wait for; the log line marks the
  // reply's arrival.
  ASSERT_TRUE(run_until([&] { return log.count(engine::LogLevel::Info, "Something About xp") == 1; }));
  run_seconds(1);
  EXPECT_EQ(user().level, 1);
  // The session had reached 90 + 10 = 100. The reply's 40 replaces that instead of being added to
  // it or ignored.
  EXPECT_EQ(user().xp, 40);
  EXPECT_EQ(user().next_xp, 100);
  EXPECT_EQ(xp_text(), "40/100");
  EXPECT_FALSE(open("LevelUpBack"));
  EXPECT_TRUE(level_ups().empty());
}

TEST_F(TopBar, AFailedLevelUpRequestShowsTheConnectionProblemAndKeepsTheExperience) {
  player(1, 90, 100, 100);
  server_player(1, 100);
  DataManager::gameData().user.token = "not-a-session";  // the back end refuses the request
  load_menu();
  engine::LogCapture log;
  TopBarController::ChangeUserResources(0, 30);
  // A refused request changes no level, so the wait is for its log line.
  ASSERT_TRUE(run_until([&] { return log.count(engine::LogLevel::Error, "Retrofit Error on checkForNextLevel: ") == 1; }));
  run_seconds(1);
  EXPECT_EQ(user().level, 1);
  // 90 + 30 = 120 stays above the 100 the level needs. Experience beyond the limit is therefore a
  // valid state of the session while a level-up has not been granted.
  EXPECT_EQ(user().xp, 120);  // nothing lost: the next level-up request takes it
  EXPECT_EQ(xp_text(), "120/100");
  EXPECT_FALSE(open("LevelUpBack"));
}

TEST_F(TopBar, ALevelUpFrom21SendsNoAttributionButItsProgression) {
  player(21, 3290, 3300, 100);
  server_player(21, 3300);
  load_menu();
  TopBarController::ChangeUserResources(0, 10);
  ASSERT_TRUE(run_until([&] { return user().level == 22; }));
  // level_attribution keeps only events whose token is in the bar's list of level tokens, so
  // attribution events from elsewhere in the menu do not disturb this check.
  EXPECT_TRUE(level_attribution().empty());
  const auto progression = level_ups();
  ASSERT_EQ(progression.size(), 1u);
  EXPECT_EQ(progression[0].text("progression"), "Level_22");
}

TEST_F(TopBar, APrizeCodeShowsItsDialogAndGrantsItsCoinsAndExperience) {
  // The guest's id is part of the code, which keeps it apart from the codes of other guests on the
  // same back end.
  servers().admin({"prize", "--code", "NOWRUZ-" + std::to_string(guest.id), "--title", "عیدی", "--description",
                   "عیدت مبارک", "--coin", "40", "--xp", "5"});
  player(2, 10, 165, 100);
  load_menu();
  bar().GetPrizes("NOWRUZ-" + std::to_string(guest.id));
  ASSERT_TRUE(run_until([&] { return open("PrizeDialog"); }));
  EXPECT_EQ(text_in("PrizeDialog", "Dialog/Title"), "عیدی");
  engine::Node& items = *dialog("PrizeDialog")->find("Dialog/Body/Items");
  ASSERT_EQ(items.children().size(), 2u);
  EXPECT_EQ(items.children()[0]->get_component_in_children<engine::ui::Text>()->text(),
            "<size=55><sprite=1><size=36>\n+40");
  EXPECT_EQ(items.children()[1]->get_component_in_children<engine::ui::Text>()->text(),
            "<size=55><sprite=2><size=36>\n+5");
  // The dialog opens before anything is granted, so the session must still hold the old count at
  // this point.
  EXPECT_EQ(user().coin, 100);  // granted after the dialog's 2 s
  run_seconds(2.2);
  EXPECT_EQ(user().coin, 140);
  // The experience follows the coins. Their animation takes about 3.5 s and the road's bar about 3
  // s more, so a shorter wait could read the old 10 points.
  run_seconds(7);  // the coins' animation, then the road's bar
  EXPECT_EQ(user().xp, 15);
  const auto resource = told("game", "resource");
  // The one resource event is for the coins; the 5 points of experience send none.
  ASSERT_EQ(resource.size(), 1u);
  EXPECT_EQ(resource[0].text("item_id"), "FreeCoinAndXP_NOWRUZ-" + std::to_string(guest.id));
}

TEST_F(TopBar, AnUnknownPrizeCodeShowsTheBackEndsReasonAndGrantsNothing) {
  player(2, 10, 165, 100);
  load_menu();
  bar().GetPrizes("NO-SUCH-CODE");
  ASSERT_TRUE(run_until([&] { return open("MessageDialog"); }));
  // The extra second gives a mistaken grant time to show before the coins are checked.
  run_seconds(1);
  EXPECT_EQ(text_in("MessageDialog", "MessageController/Dialog/Top/title"), "ناموفق");
  EXPECT_EQ(text_in("MessageDialog", "MessageController/Dialog/Content/Message"), "کد جایزه معتبر نیست.");
  EXPECT_EQ(user().coin, 100);
  EXPECT_FALSE(open("PrizeDialog"));
}

TEST_F(TopBar, TappingAnItemShowsItsTooltip) {
  player(2, 10, 165, 100);
  load_menu();
  h_.tap(kResources + "coin");
  h_.step_frames(3);
  bool found = false;
  // All texts under the dialogs container are searched, so the test does not depend on where the
  // tooltip is placed or what its node is called.
  for (auto* text : h_.node("NavigationManager - main/Dialogs").get_components_in_children<engine::ui::Text>())
    found = found || text->text() == TopBarController::TooltipText("coin");
  EXPECT_TRUE(found);
}

TEST(TopBarTexts, SplitRewardsFillsDefaultsAndLaterPiecesWin) {
  // These five keys are in the result even for an empty string, so a caller can read them without
  // testing for their presence.
  const std::map<std::string, std::string> defaults = {
      {"coin", "0"}, {"double_coin", "false"}, {"xp", "0"}, {"sundry", "0"}, {"score", "0"}};
  struct Case {
    std::string rewards;
    std::map<std::string, std::string> changed;
  };
  // Pieces are applied from left to right, so "coin:5,coin:7" ends with 7. A key without a
  // default, such as skips, is added as a sixth entry. A broken piece does not stop the ones after
  // it: "coin:9,broken,xp:3" still gives xp 3.
  const std::vector<Case> cases = {
      {"", {}},
      {"coin:50,xp:10", {{"coin", "50"}, {"xp", "10"}}},
      {"coin:5,coin:7", {{"coin", "7"}}},
      {"skips:2", {{"skips", "2"}}},
      {"coin:9,broken,xp:3", {{"coin", "9"}, {"xp", "3"}}},  // a piece without a colon is skipped
  };
  for (const Case& c : cases) {
    auto expected = defaults;
    // Each expected map is the defaults with the case's changes laid over them, so a case also
    // checks that the keys it does not list keep their defaults.
    for (const auto& [k, v] : c.changed) expected[k] = v;
    EXPECT_EQ(TopBarController::splitRewards(c.rewards), expected) << c.rewards;
  }
}

TEST(TopBarTexts, TheLevelUpMessageNamesTheUnlockedRooms) {
  // With no rooms the message is plain praise. One name stands alone before the ending, and two
  // are joined by the Persian word for "and".
  EXPECT_EQ(TopBarController::UnlockedRoomsMessage({}), "آفرین!");
  EXPECT_EQ(TopBarController::UnlockedRoomsMessage({"طلایی"}), "طلایی بازگشایی شد!");
  EXPECT_EQ(TopBarController::UnlockedRoomsMessage({"طلایی", "الماس"}), "طلایی و الماس بازگشایی شد!");
  // An item without a tooltip text gives an empty string, not an error.
  EXPECT_EQ(TopBarController::TooltipText("Avatar"), "");
}

}  // namespace
}  // namespace topbar_test
