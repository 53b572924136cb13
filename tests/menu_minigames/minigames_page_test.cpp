// The mini-games page on the real menu scene and the real back end: sections by brain type, the
// card rules, the lock dialog and its two ways out, the difficulty choice, and starts that are
// free, paid, refused for coins, or held back on a session that has not loaded.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "menu/minigames/GameCardController.h"
#include "menu/minigames/MiniGamesListController.h"
#include "menu/shop/ShopController.h"
#include "menu/topbar/TopBarController.h"
#include "tests/menu_minigames/minigames_fixture.h"
#include "ui/navigation/LoadingController.h"

namespace minigames_test {
namespace {

using Kavlo::Controllers::MiniGamesListController;

// Plays the mini-games page by taps and compares what the screen shows, what the back end stored
// and what DataManager holds. The two numbers given to open_page are the player's level and coins.
// A tap on a card leads to the difficulty bubble, or to the lock dialog when the kind is locked
// and its free try is spent, and the choice of a difficulty sends the start request. The answer
// comes some frames later, so coins and tries are read only after the started alert has appeared.
TEST_F(MiniGamesPage, TheBackEndsCatalogueGivesOneSectionPerBrainTypeWithItsTitleAndColour) {
  open_page(5, 100);
  struct Section {
    const char* title;
    const char* colour;
    std::vector<int> cards;
  };
  // Kinds 1 and 2 share brain type 1, kind 5 has type 2, kind 3 type 3, and kinds 4 and 6 type 4,
  // so six cards fall into four sections.
  const std::vector<Section> expected = {{MiniGamesListController::kFocusTitle, "#067FD0", {1, 2}},
                                         {MiniGamesListController::kCalculationTitle, "#FF9F1C", {5}},
                                         {MiniGamesListController::kMemoryTitle, "#2BA84A", {3}},
                                         {MiniGamesListController::kVisualTitle, "#8E44AD", {4, 6}}};
  ASSERT_EQ(sections(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Section nodes are numbered from 1 while the loop counts from 0.
    const std::string section = kList + "/Section " + std::to_string(i + 1);
    EXPECT_EQ(h_.text(section + "/Header/Title"), expected[i].title) << i;
    const engine::Color header = h_.node(section + "/Header").get_component<engine::ui::Panel>()->color;
    EXPECT_EQ(header, *engine::Color::parse(expected[i].colour)) << i;
    EXPECT_EQ(cards_in(i + 1), expected[i].cards) << i;
  }
}

TEST_F(MiniGamesPage, AnUnsortedCatalogueStartsANewSectionAtEveryChangeOfBrainType) {
  open_page(5, 100);
  // Taken by reference: the assignment below has to replace the catalogue the page draws from, not
  // a copy of it.
  auto& kinds = DataManager::gameData().miniGameTypes;
  const std::vector<int> order = {1, 3, 2, 4, 6, 5};  // brain types 1, 3, 1, 4, 4, 2
  std::vector<Kavlo::Models::MiniGameTypeModel> shuffled;
  // The outer loop follows the wanted order, so the result has that order whatever order the
  // catalogue had. An id missing from the catalogue would be dropped here without a message and
  // show up below as a missing card.
  for (int id : order)
    for (const auto& k : kinds)
      if (k.id == id) shuffled.push_back(k);
  kinds = shuffled;
  page().RenderMiniGamesList();
  h_.step_frames(2);
  // Only kinds 4 and 6 are neighbours of the same type, so six cards make five sections, and type
  // 1 appears twice because kind 3 stands between its two kinds.
  const std::vector<std::vector<int>> expected = {{1}, {3}, {2}, {4, 6}, {5}};
  ASSERT_EQ(sections(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(cards_in(i + 1), expected[i]) << i;
  // Section 3 holds kind 2, so the title of the first section must come back.
  EXPECT_EQ(h_.text(kList + "/Section 3/Header/Title"), MiniGamesListController::kFocusTitle);
}

TEST_F(MiniGamesPage, ALockedCardWithAFreeTryLeftOpensTheDifficultiesAndStartsForNothing) {
  open_page(1, 100);
  ASSERT_TRUE(shown(card(2) + "/Card/Lock"));
  EXPECT_EQ(h_.text(card(2) + "/Card/Tries/Count"), "0/1");
  h_.tap(card(2));
  settle(10);
  ASSERT_TRUE(shown(kTooltip)) << "the difficulty choice, not the lock dialog";
  EXPECT_FALSE(shown(kLock));
  EXPECT_EQ(h_.text(kTooltip + "/Bubble/Prompt"), MiniGamesListController::kChooseDifficulty);

  h_.tap(kTooltip + "/Bubble/Normal");
  // The alert is the sign that the start was answered; reading the coins or tries earlier could
  // pass on values that had not changed yet.
  ASSERT_TRUE(run_until([&] { return alerts("نقاشی سریع") == 1; }));
  EXPECT_FALSE(shown(kTooltip));
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
  EXPECT_EQ(alert_text("نقاشی سریع"), MiniGamesListController::kStartedText);
  EXPECT_EQ(requests("POST", "/mini_game/start/"), 1);
  EXPECT_EQ(server_coins(), 100);
  EXPECT_EQ(DataManager::gameData().user.coin, 100);
  EXPECT_EQ(kind(2).tryingNumber, 1);
  // The counter shows the used try, and the next tap explains the lock.
  tap_alert_button("نقاشی سریع", MiniGamesListController::kStartedButton);
  settle(20);
  EXPECT_EQ(h_.text(card(2) + "/Card/Tries/Count"), "1/1");
  h_.tap(card(2));
  settle(20);
  EXPECT_TRUE(shown(kLock));
  EXPECT_FALSE(shown(kTooltip));
}

TEST_F(MiniGamesPage, AKindOpensOnTheLevelUpThatReachesItWithoutANewLoad) {
  open_page(1, 100);
  ASSERT_TRUE(shown(card(2) + "/Card/Lock"));
  // The level is raised on both sides, on the back end here and in the client by UpdateXp, because
  // no load brings them together in between.
  server_player(3, 100);
  Kavlo::Controllers::TopBarController::UpdateXp(0, 3, 300);  // as the level road's level-up does
  page().RenderMiniGamesList();
  h_.step_frames(2);
  EXPECT_FALSE(shown(card(2) + "/Card/Lock"));
  h_.tap(card(2));
  settle(10);
  h_.tap(kTooltip + "/Bubble/Easy");
  ASSERT_TRUE(run_until([&] { return alerts("نقاشی سریع") == 1; }));
  EXPECT_EQ(server_coins(), 100);
  EXPECT_EQ(kind(2).tryingNumber, 0) << "a start of an unlocked kind is no try";
  EXPECT_TRUE(kind(2).isUnlocked);
}

TEST_F(MiniGamesPage, TheLockDialogNamesTheKindItsLevelAndThePriceOfATry) {
  open_page(1, 100);
  open_lock_dialog(2);
  ASSERT_TRUE(shown(kLock));
  EXPECT_EQ(h_.text(kLock + "/Frame/Top/Title"), "تا می‌توانی سریع بکش");
  EXPECT_EQ(h_.text(kLock + "/Frame/Caption"),
            "برای باز کردن این بازی باید به سطح 3 برسید.\n"
            "برای بیشتر شدن سرعت افزایش سطح از شتاب دهنده استفاده کنید.");
  // Unlike the caption, the label is expected in shaped letters and reversed order, as it is drawn
  // from right to left. The same words typed normally would not match.
  EXPECT_EQ(h_.text(kLock + "/Frame/Play/Label"), "40<b> ﻦﮐ ﻥﺎﺤﺘﻣﺍ</b>");
}

TEST_F(MiniGamesPage, APaidTryIsChargedOnTheBackEndAndThroughTheTopBarAndCounted) {
  open_page(1, 100);
  open_lock_dialog(2);
  take_paid_try("Hard");
  EXPECT_FALSE(shown(kLock));
  ASSERT_TRUE(run_until([&] { return alerts("نقاشی سریع") == 1; }));
  // The try costs 40, so 100 coins become 60, on the back end and in the client alike.
  EXPECT_EQ(server_coins(), 60);
  EXPECT_EQ(DataManager::gameData().user.coin, 60);
  // One free try was used up to reach the lock dialog, and the paid one makes two.
  EXPECT_EQ(kind(2).tryingNumber, 2);
  EXPECT_EQ(SavedKind(2).tryingNumber, 2) << "saved";
  const auto sinks = analytics.sink->of("game", "resource");
  ASSERT_FALSE(sinks.empty());
  EXPECT_EQ(sinks.back().text("item_type"), "Undefined");
  EXPECT_EQ(sinks.back().text("item_id"), "Undefined");
}

TEST_F(MiniGamesPage, APaidTryWithTooFewCoinsShowsTheNoticeAndSendsNothing) {
  // One coin short of the price of 40.
  open_page(1, 39);
  open_lock_dialog(2);
  take_paid_try("Easy");
  // A fixed number of frames, since no answer will come that could be waited for.
  settle(30);
  EXPECT_TRUE(shown(kDialogs + "/NotEnoughCoinDialog"));
  EXPECT_FALSE(shown(kTooltip));
  EXPECT_EQ(requests("POST", "/mini_game/start/"), 1) << "only the free try";
  EXPECT_EQ(server_coins(), 39);
  EXPECT_EQ(kind(2).tryingNumber, 1);
  const auto designs = analytics.sink->of("game", "design");
  ASSERT_FALSE(designs.empty());
  EXPECT_EQ(designs.back().text("event_id"), "TryLockedGames");
}

TEST_F(MiniGamesPage, AFreeStartOnASessionThatHasNotLoadedShowsTheConnectionProblemAndChargesNothing) {
  open_page(5, 100);
  // Set after the page has opened, so the card and its difficulty choice still work and only the
  // start itself is held back.
  status().Value(std::string(Kavlo::Helpers::InitializingStatus::Disconnected));
  h_.tap(card(1));
  settle(10);
  h_.tap(kTooltip + "/Bubble/Easy");
  settle(10);
  EXPECT_TRUE(shown(kDialogs + "/No_Connection_Icon"));
  EXPECT_FALSE(shown(kDialogs + "/NoConnectionDialog")) << "no actions, so no dialog";
  EXPECT_FALSE(MorvaneEssentials::LoadingController::IsShowing());
  EXPECT_EQ(requests("POST", "/mini_game/start/"), 0);
  EXPECT_EQ(DataManager::gameData().user.coin, 100);
  EXPECT_EQ(kind(1).tryingNumber, 0);
}

TEST_F(MiniGamesPage, TheAcceleratorButtonOpensTheShopAndScrollsItToItsEnd) {
  open_page(1, 100);
  open_lock_dialog(2);
  auto* shop = h_.node("Menu/Pages/Shop").get_component<Kavlo::Controllers::ShopController>();
  ASSERT_TRUE(shop && shop->scrollView);
  h_.tap(kLock + "/Frame/Accelerator");
  settle(20);
  EXPECT_FALSE(shown(kLock));
  EXPECT_TRUE(shown("Menu/Pages/Shop"));
  // The position runs from 1 at the top to 0 at the end. It is read before the scroll has got far,
  // so the later value near 0 proves that the list moved.
  const float before = shop->scrollView->vertical_normalized_position();
  EXPECT_GT(before, 0.5f) << "the shop opens at its top";
  h_.step_seconds(2.5);
  EXPECT_NEAR(shop->scrollView->vertical_normalized_position(), 0.f, 0.01f);
}

TEST_F(MiniGamesPage, TheDifficultyChoiceClosesOnItsBackdropWithoutStarting) {
  open_page(5, 100);
  h_.tap(card(1));
  settle(10);
  ASSERT_TRUE(shown(kTooltip));
  // A bare screen point, not a node, that must lie on the backdrop; a layout that puts the bubble
  // there would turn this into a different tap.
  h_.tap({540, 1850});
  settle(10);
  EXPECT_FALSE(shown(kTooltip));
  EXPECT_EQ(requests("POST", "/mini_game/start/"), 0);
}

}  // namespace
}  // namespace minigames_test
