// The shop's timer cards and invite dialog on the real menu scene.
#include <chrono>
#include <string>

#include "platform/adverts/emulated_advert_network.h"
#include "tests/menu_shop/shop_fixture.h"

namespace shop_test {
namespace {

using Kavlo::Helpers::PlatformServices;

// A moment the given number of seconds from the services' current time; a negative number gives
// one already past. The sum is made in microseconds, so 0.5 adds 500,000, and is then converted to
// the ticks that DateTime holds.
tramzo::serialization::DateTime InSeconds(double seconds) {
  const auto now = std::chrono::microseconds(PlatformServices::UtcNow() + static_cast<std::int64_t>(seconds * 1e6));
  return tramzo::serialization::DateTime(std::chrono::duration_cast<tramzo::serialization::Ticks>(now));
}

class ShopCards : public ShopTest {};

TEST_F(ShopCards, TheTimerCardsReadMinutesBelowAnHourAndHoursColonMinutesAbove) {
  struct Case {
    double seconds;
    std::string label;
    bool waits;
  };
  // Minutes are rounded down and not padded: 3,570 seconds are 59.5 minutes and read 59, and 7,510
  // seconds are 2 hours and 5 full minutes and read 2:5. A time already past reads as free, and
  // the button can be pressed.
  const Case cases[] = {
      {59 * 60 + 30, "59 دقیقه", true},
      {2 * 3600 + 5 * 60 + 10, "2:5", true},
      {60, "1 دقیقه", true},
      {-30, "رایگان", false},
  };
  open_shop();
  for (const auto& c : cases) {
    auto& local = DataManager::gameData().localData;
    local.NextTimeToEarnFreeCoin = InSeconds(c.seconds);
    local.nextTimeToSeeVideoAd = InSeconds(c.seconds);
    // The shop has to be left first, because a page that is already open would not be shown again
    // and its cards would keep the labels of the case before.
    MenuController::ChangePage(MenuPage::Home);
    run_seconds(0.6);
    MenuController::ChangePage(MenuPage::Shop);  // the cards refresh each time the page shows
    run_seconds(0.6);
    for (const char* card : {"FreeCoin", "VideoCoin"}) {
      const std::string claim = kCoins + "Timers/" + card + "/Claim";
      EXPECT_EQ(h_.text(claim + "/Label"), c.label) << card << " " << c.seconds;
      EXPECT_EQ(h_.node(claim).get_component<engine::ui::Button>()->interactable, !c.waits) << card;
      EXPECT_EQ(shown(claim + "/Label/Timer"), c.waits) << card;
      EXPECT_FALSE(shown(claim + "/Label/Spark")) << card;
    }
  }
  EXPECT_EQ(h_.text(kCoins + "Timers/FreeCoin/Amount"), "<sprite=1> +50");
  EXPECT_EQ(h_.text(kCoins + "Timers/VideoCoin/Amount"), "<sprite=1> +30");
}

TEST_F(ShopCards, EveryGroupGetsItsTitleAndEveryProductItsPriceInItsCurrency) {
  open_shop();
  // The titles are compared with the groups the back end sent, so the test does not depend on
  // their wording, just on there being two.
  const auto& groups = DataManager::gameData().Products;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(h_.text(kCoins + "Group Header 1/Title"), groups[0].name.value_or(""));
  EXPECT_EQ(h_.text(kCoins + "Group Header 2/Title"), groups[1].name.value_or(""));
  struct Card {
    int id;
    std::string title, price;
    bool ribbon;
  };
  const Card cards[] = {
      {101, "کیسه سکه", "19,000 تومان ", false},
      {102, "صندوقچه سکه", "39,000 تومان ", true},
      {122, "بسته بزرگ رد کردن", "180 سکه ", false},
  };
  for (const auto& c : cards) {
    EXPECT_EQ(h_.text(product(c.id) + "/Title"), c.title);
    EXPECT_EQ(h_.text(product(c.id) + "/Price/Label"), c.price);
    // Asks for the ribbon's own switch, so a card that is scrolled out of view or has a hidden
    // parent does not change the answer.
    EXPECT_EQ(h_.node(product(c.id) + "/Ribbon").active_self(), c.ribbon) << c.id;
  }
  EXPECT_EQ(h_.text(product(102) + "/Ribbon/Text"), "۲۰٪ بیشتر");
  // Only money products are the store's.
  EXPECT_EQ(shop().p_list, (std::vector<std::string>{"101", "102", "103", "104", "105"}));
  EXPECT_TRUE(shop().builder.has_product("151")) << "offers are sold through the store too";
}

TEST_F(ShopCards, AVideoWatchedToTheEndPaysTheConfiguredCoinsAndStartsTheTimer) {
  platform::adverts::EmulationOptions options;
  // Loading is fixed at 0.1 seconds, failures are switched off and the seed is set, so the advert
  // behaves the same on each run.
  options.min_load_seconds = options.max_load_seconds = 0.1;
  options.failure_chance = 0;
  options.video_seconds = 1;
  options.seed = 5;
  PlatformServices::UseAdverts(
      std::make_unique<platform::adverts::EmulatedAdvertNetwork>(PlatformServices::SteadyNow, options));
  auto& data = DataManager::gameData();
  // Differs from the back end's amount on purpose: a rise of 45 shows that the configured value
  // was paid, where 30 would point to the other source.
  data.config.CoinEarningWithVideoAmount = 45;  // the back end pays 30
  // The earliest possible date lies in the past, so the card has no wait and its button can be
  // tapped.
  data.localData.nextTimeToSeeVideoAd = tramzo::serialization::kMinDateTime;
  open_shop();
  const int before = coins();
  tap_in_shop(kCoins + "Timers/VideoCoin/Claim");
  // Longer than the 0.1 seconds of loading and the one second of video together, so closing it
  // next counts as having watched to the end.
  run_seconds(1.5);
  ASSERT_TRUE(PlatformServices::DesktopAdverts()->is_playing());
  PlatformServices::DesktopAdverts()->close_video();
  ASSERT_TRUE(run_until([&] { return coins() != before; }));
  EXPECT_EQ(coins(), before + 45);
  EXPECT_EQ(data.localData.NumberOfADRewards, 1);
  // One hour and no minutes, written without padding as on the other timer cards.
  EXPECT_EQ(h_.text(kCoins + "Timers/VideoCoin/Claim/Label"), "1:0");
  const auto due = reminders(ShopController::VideoCoinTitle);
  ASSERT_EQ(due.size(), 1u) << "the reminder that the next reward video is ready";
  EXPECT_NEAR(due[0], data.config.CoinEarningWithVideoTime, 0.01);
  // The network was installed for the whole process, so it is taken out again before other tests
  // run.
  PlatformServices::UseAdverts(nullptr);
}

TEST_F(ShopCards, GoToEndGlidesTheShopToItsLastCardInASecond) {
  open_shop();
  auto* scroll = h_.node(kShop + "Tabs/Content/CoinsPage/Scroll").get_component<engine::ui::ScrollRect>();
  // The normalized position is 1 at the top and 0 at the bottom, so the glide has to bring it down
  // from 1.
  ASSERT_NEAR(scroll->vertical_normalized_position(), 1.f, 0.01f) << "the page opens at its top";
  shop().GoToEnd();
  run_seconds(0.5);
  // Halfway through the second the page must be past its middle but need not have arrived; 1.2
  // seconds after the start it has to be at the end.
  EXPECT_LT(scroll->vertical_normalized_position(), 0.5f);
  run_seconds(0.7);
  EXPECT_NEAR(scroll->vertical_normalized_position(), 0.f, 0.01f);
}

TEST_F(ShopCards, TheInviteDialogMarksInvitedFriendsAndShowsTheCode) {
  auto& data = DataManager::gameData();
  // Two friends invited should tick the first two prizes and leave the third open, which the
  // checks on Prize 2 and Prize 3 compare on either side of the limit.
  data.information.inviteCount = 2;
  data.user.invitationCode = "TRZ42";
  ASSERT_GE(data.config.prizeOfInviteFirend.size(), 3u) << "the seed's invite prizes";
  open_shop();
  tap_in_shop(kCoins + "Invite");
  run_seconds(0.5);
  const std::string prizes = kShop + "InviteDialog/Card/Prizes/";
  EXPECT_EQ(h_.text(prizes + "Prize 1/Title"), " دعوت اول");
  EXPECT_EQ(h_.text(prizes + "Prize 3/Title"), " دعوت سوم");
  EXPECT_TRUE(shown(prizes + "Prize 2/Done"));
  EXPECT_FALSE(shown(prizes + "Prize 3/Done"));
  // A prize not yet earned is dimmed through its canvas group, which fades the whole entry and not
  // just its text.
  EXPECT_FLOAT_EQ(h_.node(prizes + "Prize 3").get_component<engine::ui::CanvasGroup>()->alpha, 0.7f);
  // The label holds text already shaped and reordered for drawing, so the expected Persian is in
  // display order, with the Latin code still reading left to right.
  EXPECT_EQ(h_.text(kShop + "InviteDialog/Card/Code/Line"), " ﻦﮐ ﺕﻮﻋﺩ ﻭﺭ ﺕﺎﺘﺳﻭﺩ TRZ42 ﺪﮐ ﺎﺑ");

  h_.tap(kShop + "InviteDialog/Card/Share");
  auto* openers = PlatformServices::DesktopOpeners();
  ASSERT_NE(openers, nullptr);
  // Checked before back() is called, because taking the last entry of an empty history is
  // undefined.
  ASSERT_FALSE(openers->history().empty());
  const auto& shared = openers->history().back();
  EXPECT_EQ(shared.action, "android.intent.action.SEND");
  EXPECT_NE(shared.extras[1].second.find("TRZ42"), std::string::npos) << "the text carries the player's code";
  EXPECT_NE(shared.extras[1].second.find("https://cafebazaar.ir/app/ir.tramzo.game"), std::string::npos)
      << "and the game's page in the build's store";
}

}  // namespace
}  // namespace shop_test
