// The avatar page on the real menu and back end: owned, priced and locked tiles, the level
// rule, buying with coins through the top bar and wearing the avatar, the store-only avatar and
// too few coins.
#include <gtest/gtest.h>

#include <string>

#include "backend/models/ProductModel.h"
#include "menu/avatars/AvatarController.h"
#include "menu/avatars/AvatarPageController.h"
#include "tests/menu_avatars/avatars_fixture.h"

namespace avatars_test {
namespace {

using Kavlo::Controllers::AvatarController;
using Kavlo::Controllers::AvatarPageController;
using Kavlo::Models::ProductModel;

// Drives the avatar page by tapping its tiles and its single set button, which buys or wears the
// current pick depending on whether it is owned. Each test sets level and coins with player()
// before opening the page, because tiles show price, level or ownership from that session data.
// Results are read from labels, badges and toasts, then compared with the session and the back
// end. The request log shows how many purchases were really sent.
class AvatarPage : public AvatarsTest {
 protected:
  std::string tile(int id) { return kPage + "/Frame/Grid/Avatar " + std::to_string(id); }
  AvatarController& tile_view(int id) { return *h_.node(tile(id)).get_component<AvatarController>(); }
  AvatarPageController& page() { return *h_.node(kPage).get_component<AvatarPageController>(); }
  // Returns "(none)" for a hidden badge, so that a hidden one cannot be mistaken for a visible one
  // with empty text.
  std::string badge(int id) { return shown(tile(id) + "/Badge") ? h_.text(tile(id) + "/Badge/Text") : "(none)"; }
  std::string button() { return h_.text(kPage + "/Frame/Set/Label"); }
  // The id must be one of the session's avatars, because the lookup result is dereferenced at
  // once.
  const ProductModel& session_avatar(int id) { return *ProductModel::GetByID(DataManager::gameData().avatars, id); }
};

TEST_F(AvatarPage, EachAvatarOnSaleHasATileShowingWhetherItIsOwnedPricedOrAboveTheLevel) {
  player(4, 500);
  open_avatar_page();
  ASSERT_TRUE(shown(kPage));
  EXPECT_EQ(h_.node(kPage + "/Frame/Grid").child_count(), DataManager::gameData().avatars.size());
  struct Case {
    int id;
    const char* badge;
  };
  // At level 4, avatar 405 shows its price of 350, while 406, which needs level 5, shows that
  // level in place of a price.
  for (const Case& c : {Case{401, "(none)"},           // free: owned
                        Case{403, "<sprite=1>250"},    // priced
                        Case{405, "<sprite=1>350"},    // level 4 reached
                        Case{406, "<sprite=2>5"},      // level 5 not reached
                        Case{412, "<sprite=2>11"}}) {  // a store avatar above the level
    EXPECT_EQ(badge(c.id), c.badge) << c.id;
  }
}

TEST_F(AvatarPage, AnAvatarAboveThePlayersLevelOnlySaysSoAndThePickStays) {
  // With 5000 coins, money is no obstacle, so only the level can stop the pick of 405.
  player(3, 5000);
  open_avatar_page();
  h_.tap(tile(402));
  EXPECT_EQ(button(), AvatarPageController::ChangeAvatarLabel);
  ASSERT_TRUE(page().avatarCondid);
  h_.tap(tile(405));  // level 4
  run_seconds(0.2);
  EXPECT_EQ(toast(), AvatarPageController::LevelTooLowToast);
  ASSERT_TRUE(page().avatarCondid);
  EXPECT_EQ(page().avatarCondid->id, 402);
  EXPECT_EQ(button(), AvatarPageController::ChangeAvatarLabel);
  h_.tap(kPage + "/Frame/Set");
  // The page closes once the avatar is worn, so its disappearance marks the moment when the
  // session can be checked.
  ASSERT_TRUE(run_until([&] { return !shown(kPage); }));
  EXPECT_EQ(DataManager::gameData().user.avatar, session_avatar(402).image) << "the owned pick is worn";
  EXPECT_EQ(server_coins(), 5000) << "nothing bought";
}

TEST_F(AvatarPage, BuyingTakesThePriceThroughTheTopBarThenWearsTheAvatarAndCloses) {
  player(5, 1000);
  open_avatar_page();
  h_.tap(tile(404));
  EXPECT_EQ(button(), AvatarPageController::BuyAvatarLabel);
  h_.tap(kPage + "/Frame/Set");
  h_.tap(kPage + "/Frame/Set");  // impatient: the second tap is not a second purchase
  ASSERT_TRUE(run_until([&] { return !shown(kPage); })) << "the page closes once the avatar is worn";
  int purchases = 0;
  // Adds one for each logged line that names the purchase address, so a second request would be
  // counted even if the back end had refused it.
  for (const std::string& line : servers().request_log())
    purchases += line.find("/item/buy_item/") != std::string::npos;
  EXPECT_EQ(purchases, 1);
  // One purchase takes 300 of the 1000 coins; a second charge would have left 400.
  EXPECT_EQ(server_coins(), 700);
  auto& data = DataManager::gameData();
  EXPECT_EQ(data.user.coin, 700) << "the top bar took the price";
  EXPECT_TRUE(session_avatar(404).isOpen);
  EXPECT_EQ(data.user.avatar, session_avatar(404).image);
  EXPECT_EQ(server_user().avatar, session_avatar(404).image);
  // Opened again: the bought avatar is worn and owned.
  open_avatar_page();
  EXPECT_TRUE(shown(tile(404) + "/Current"));
  EXPECT_EQ(badge(404), "(none)");
  EXPECT_FALSE(shown(tile(401) + "/Current"));
}

TEST_F(AvatarPage, TooFewCoinsOrAStoreOnlyAvatarSendNothing) {
  // Level 30 is above the 11 that avatar 412 asks for, so the store-only rule is what answers, not
  // the level rule.
  player(30, 100);
  open_avatar_page();
  h_.tap(kPage + "/Frame/Set");
  run_seconds(0.2);
  EXPECT_EQ(toast(), AvatarPageController::ChooseAvatarToast);
  run_seconds(2.5);  // the toast goes

  h_.tap(tile(412));
  h_.tap(kPage + "/Frame/Set");
  run_seconds(0.2);
  EXPECT_EQ(toast(), AvatarPageController::StoreOnlyToast);
  // A refused attempt must bring the tick back, or the button could not be used for the next pick.
  EXPECT_TRUE(shown(kPage + "/Frame/Set/Tick")) << "the button is back";

  h_.tap(tile(404));
  h_.tap(kPage + "/Frame/Set");
  run_seconds(1);
  EXPECT_TRUE(shown(kDialogs + "/NotEnoughCoinDialog"));
  ASSERT_FALSE(design_events().empty());
  EXPECT_EQ(design_events().back(), "Avatar:ByeItem:NotEnoughCoin:404");
  EXPECT_TRUE(shown(kPage + "/Frame/Set/Tick"));
  EXPECT_FALSE(shown(kPage + "/Frame/Set/Loading"));
  EXPECT_EQ(server_coins(), 100);
  EXPECT_FALSE(session_avatar(404).isOpen);
  // The log covers the whole test, so this one loop checks all three attempts: no pick, the
  // store-only avatar and too few coins.
  for (const std::string& line : servers().request_log())
    EXPECT_EQ(line.find("/item/buy_item/"), std::string::npos) << line;
}

}  // namespace
}  // namespace avatars_test
