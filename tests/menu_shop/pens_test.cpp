// The pens tab on the real menu scene: what each row offers, and buying a pen with videos
// through the desktop's advert network and the real back end.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "menu/pens/PencileScrollerCellView.h"
#include "menu/pens/PencileScrollerListView.h"
#include "platform/adverts/emulated_advert_network.h"
#include "tests/menu_shop/shop_fixture.h"
#include "tests/support/screenshots.h"
#include "ui/menu/TabViewScroll.h"

namespace shop_test {
namespace {

using Kavlo::Controllers::TopBarController;
using Kavlo::Models::ProductModel;

// Compares the rows of the pens tab with the pens in the session, then buys and recharges pens
// against the real back end. A tap on a row leads to a request; the tests wait with run_until for
// the session to change, then check the phone's coins, the back end's coins, the row and the
// reported events. Pens are put into the session before open_pens, so that the tab opens on them.
// Video counters live in the device preferences, outside the session, so SetUp clears them
// separately.
const std::string kPens = kShop + "Tabs/Content/PensPage/List/Content/";

ProductModel Pen(int id, int buyType, double price, int chargeType, int chargeValue, bool open, float charge,
                 float maxCharge, int level = 0) {
  ProductModel p;
  p.id = id;
  p.title = "مداد " + std::to_string(id);
  p.buyType = buyType;
  p.price = price;
  p.chargeType = chargeType;
  p.chargeValue = chargeValue;
  p.isOpen = open;
  p.remainingCharge = charge;
  p.maxCharge = maxCharge;
  p.level = level;
  return p;
}

class PensTab : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    // Runs after ShopTest::SetUp, which first points the persistent data at this process's own
    // folder. A counter left by another test would start a video price part-paid, as 1/3 instead
    // of 0/3.
    for (int id : {301, 302, 304, 305, 306})
      engine::Preferences::device().delete_key(Controllers::Scrollers::PencileScrollerCellView::VideoKey(id));
  }
  void TearDown() override {
    PlatformServices::UseAdverts(nullptr);
    ShopTest::TearDown();
  }
  void open_pens() {
    open_shop();
    h_.tap(kShop + "Tabs/Buttons/Tab2");
    run_seconds(1);
  }
  std::string row(int id) { return kPens + "Pen " + std::to_string(id) + "/Card/"; }
  // The coin changes the top bar reported for pens.
  std::vector<std::string> pen_coin_changes() {
    // Each entry reads "flow amount item_id", for example "sink 20.0 Pencil_302". Events whose
    // item is not a pen are skipped, so other coin changes do not disturb the comparison.
    std::vector<std::string> out;
    for (const auto& r : sink->of("game", "resource"))
      if (r.text("item_id").value_or("").rfind("Pencil_", 0) == 0)
        out.push_back(*r.text("flow") + " " + *r.text("amount") + " " + *r.text("item_id"));
    return out;
  }
  std::string coin_text() { return h_.text("NavigationManager - main/TopBar/ResourceBar/coin/Amount"); }
  float bar(int id) { return h_.node(row(id) + "Charge/Fill").get_component<engine::ui::Image>()->fill_amount; }
};

TEST_F(PensTab, EachRowOffersWhatItsPenAllows) {
  auto& data = DataManager::gameData();
  // Level 3 lies between the two pens that set a level: 305 needs 9 and stays locked, 306 needs 2
  // and is on sale.
  data.user.level = 3;
  data.user.pen = Kavlo::Models::PenModel{302, 0, 1, 0, 0};
  // One video is already counted for pen 304, whose recharge costs two, so its button has to read
  // 1/2 rather than 0/2.
  engine::Preferences::device().set_int("showVideo_304", 1);
  data.pencils = {
      Pen(301, 5, 0, ProductModel::ChargeUnlimited, 0, true, 0, 0),    // unlimited, owned, not in use
      Pen(302, 1, 120, 1, 20, true, 5, 100),                           // in use, 5/100
      Pen(304, 5, 3, ProductModel::ChargeWithVideos, 2, true, 0, 60),  // used up, recharged by videos
      Pen(305, 1, 180, 1, 30, false, 0, 80, 9),                        // locked until level 9
      Pen(306, 1, 200, 1, 30, false, 0, 80, 2),                        // on sale for coins
  };
  open_pens();
  struct Row {
    int id;
    std::string name, detail, price;
    bool buy, select, inUse, lock;
  };
  const Row rows[] = {
      {301, "مداد 301", "قلم بی نهایت", "", false, true, false, false},
      {302, "مداد 302", "5/100", "", false, false, true, false},
      {304, "تمدید قلم", "0/60", "1/2<sprite=0>", true, false, false, false},
      {305, "<sprite=2>9", "مداد 305", "", false, false, false, true},
      {306, "خرید قلم", "مداد 306", "200<sprite=1>", true, false, false, false},
  };
  auto* list = h_.node(kShop + "Tabs/Content/PensPage/List").get_component<engine::ui::RecyclingList>();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.id);
    // The list reuses its cells, so a row is brought to the middle and given two frames before its
    // nodes are looked up by path.
    list->jump_to_data_index(static_cast<int>(i), 0.5f, 0.5f);
    h_.step_frames(2);
    EXPECT_EQ(h_.text(row(r.id) + "Name"), r.name);
    EXPECT_EQ(h_.text(row(r.id) + "Detail"), r.detail);
    EXPECT_EQ(shown(row(r.id) + "Buy"), r.buy);
    EXPECT_EQ(shown(row(r.id) + "Select"), r.select);
    EXPECT_EQ(shown(row(r.id) + "InUse"), r.inUse);
    EXPECT_EQ(shown(row(r.id) + "Lock"), r.lock);
    if (r.buy) EXPECT_EQ(h_.text(row(r.id) + "Buy/Label"), r.price);
    // The plain share would be 5 / 100 = 0.05; a pen with some charge left is drawn with at least
    // 0.2.
    if (r.id == 302) EXPECT_FLOAT_EQ(bar(302), 0.2f) << "5 of 100 shows as the least bar";
    // Neither bar follows charge over maximum: the unlimited pen has 0 of 0, which gives no share
    // at all, and the locked one has 0 of 80, yet both are drawn full.
    if (r.id == 301 || r.id == 305) EXPECT_FLOAT_EQ(bar(r.id), 1.f);
  }
  // The locked pen's buy button has no action even when reached.
  EXPECT_EQ(h_.node(row(305) + "Buy").get_component<engine::ui::Button>()->on_click.listener_count(), 0u);
}

TEST_F(PensTab, APenBoughtWithCoinsIsChargedByTheBackEndFirstAndBecomesThePenInUse) {
  auto& data = DataManager::gameData();
  data.pencils.erase(std::remove_if(data.pencils.begin(), data.pencils.end(),
                                    [](const ProductModel& p) { return p.id != 301 && p.id != 302; }),
                     data.pencils.end());
  open_pens();
  // The phone's count and the back end's are kept apart, because the purchase has to lower both by
  // the same 120 and neither may stand in for the other.
  const int before = coins(), serverBefore = server_coins();
  h_.tap(row(302) + "Buy");
  EXPECT_EQ(coins(), before) << "nothing is taken before the back end answered";
  // The pen in use changes only after the back end has answered, so waiting for it also waits for
  // the purchase; the coins are read after that.
  ASSERT_TRUE(run_until([&] { return data.user.pen && data.user.pen->item == 302; }));
  run_seconds(1.5);
  EXPECT_EQ(coins(), before - 120);
  EXPECT_EQ(server_coins(), serverBefore - 120);
  const ProductModel& pen = *ProductModel::GetByID(data.pencils, 302);
  EXPECT_TRUE(pen.isOpen);
  EXPECT_EQ(pen.remainingCharge, pen.maxCharge);
  EXPECT_TRUE(shown(row(302) + "InUse"));
  EXPECT_EQ(h_.text(row(302) + "Detail"), "60/60");
}

TEST_F(PensTab, APenThatRanOutInAMatchOpensTheShopOnThePensTabOnce) {
  // Has to be set before the shop opens, as opening it consumes the value. -1 means no pen is
  // waiting, which is why the second visit lands on page 2 instead of page 1.
  ShopController::chargePenIndex = 1;
  open_shop();
  EXPECT_EQ(ShopController::chargePenIndex, -1);
  EXPECT_TRUE(shown(kShop + "Tabs/Content/PensPage/List/Content/Pen 302"));
  EXPECT_EQ(h_.node(kShop + "Tabs").get_component<IL_TabView::TabViewScroll>()->CurrentPage(), 1) << "the pens tab";
  MenuController::ChangePage(MenuPage::Home);
  run_seconds(0.6);
  MenuController::ChangePage(MenuPage::Shop);
  run_seconds(1);
  EXPECT_EQ(h_.node(kShop + "Tabs").get_component<IL_TabView::TabViewScroll>()->CurrentPage(), 2) << "then coins again";
}

TEST_F(PensTab, APenPricedAtThreeVideosIsBoughtOnTheThirdCompletedVideo) {
  platform::adverts::EmulationOptions options;
  // Equal load limits, no failures and a fixed seed take the chance out of the network, so the
  // fixed waits below are long enough on every run.
  options.min_load_seconds = options.max_load_seconds = 0.1;
  options.failure_chance = 0;
  options.video_seconds = 1;
  options.refill_seconds = 0.1;
  options.seed = 7;
  PlatformServices::UseAdverts(
      std::make_unique<platform::adverts::EmulatedAdvertNetwork>(PlatformServices::SteadyNow, options));
  auto& data = DataManager::gameData();
  // Pen 304 must start out not owned; otherwise its row would not offer the purchase that the
  // three videos pay for.
  for (auto& p : data.pencils) p.isOpen = p.id == 301;
  data.pencils.erase(std::remove_if(data.pencils.begin(), data.pencils.end(),
                                    [](const ProductModel& p) { return p.id != 301 && p.id != 304; }),
                     data.pencils.end());
  open_pens();
  // Each pass starts with no purchase sent and a label that counts the videos so far: 0/3, 1/3,
  // 2/3. Only the third completed video may lead to the request, so the count is checked again
  // after the loop.
  for (int watched = 0; watched < 3; ++watched) {
    ASSERT_EQ(h_.text(row(304) + "Buy/Label"), std::to_string(watched) + "/3<sprite=0>");
    EXPECT_EQ(buy_requests(), 0);
    h_.tap(row(304) + "Buy");
    // 0.1 s of loading and 1 s of video fit into 1.5 s, so the video has run to its end and is
    // still on screen when close_video is called. Closing it earlier would not be a completed
    // view.
    run_seconds(1.5);
    auto* network = PlatformServices::DesktopAdverts();
    ASSERT_TRUE(network->is_playing());
    network->close_video();
    run_seconds(1);
  }
  ASSERT_TRUE(run_until([&] { return Kavlo::Models::ProductModel::GetByID(data.pencils, 304)->isOpen; }));
  run_seconds(1);
  EXPECT_EQ(buy_requests(), 1);
  // The default of -1 tells a counter that was written back to 0 from a key that is simply absent.
  EXPECT_EQ(engine::Preferences::device().get_int("showVideo_304", -1), 0) << "the counter starts again";
  EXPECT_EQ(data.user.pen->item, 304) << "a bought pen becomes the pen in use";
}

TEST_F(PensTab, AUsedUpPenRechargedWithCoinsIsFullAgainOnBothSidesAndCostsItsPriceOnce) {
  used_up_pen_302();
  open_pens();
  ASSERT_EQ(h_.text(row(302) + "Name"), "تمدید قلم");
  ASSERT_EQ(h_.text(row(302) + "Detail"), "0/60");
  // A recharge has its own price: 20 coins here, against the 120 that buying the same pen costs in
  // the test above.
  ASSERT_EQ(h_.text(row(302) + "Buy/Label"), "20<sprite=1>");
  const int before = coins(), serverBefore = server_coins();
  // Starting from equal counts, the two checks of minus 20 below also show that phone and back end
  // still agree afterwards.
  ASSERT_EQ(before, serverBefore);

  h_.tap(row(302) + "Buy");
  auto& data = DataManager::gameData();
  ASSERT_TRUE(run_until([&] { return data.user.pen && data.user.pen->item == 302; })) << "recharged, then chosen";
  run_seconds(1.5);
  EXPECT_EQ(coins(), before - 20);
  EXPECT_EQ(coin_text(), std::to_string(before - 20));
  EXPECT_EQ(pen_coin_changes(), std::vector<std::string>{"sink 20.0 Pencil_302"}) << "through the top bar, once";
  EXPECT_EQ(h_.text(row(302) + "Detail"), "60/60");
  EXPECT_FLOAT_EQ(bar(302), 1.f);
  EXPECT_TRUE(shown(row(302) + "InUse"));

  // The back end took the same coins once and holds the pen full and in use.
  EXPECT_EQ(server_coins(), serverBefore - 20);
  // Replaces the session's user and pens with the back end's answer, so the checks after it read
  // what the back end holds and no longer what the phone worked out for itself.
  LoadGameInformation();
  const ProductModel* pen = ProductModel::GetByID(data.pencils, 302);
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->remainingCharge, 60);
  ASSERT_TRUE(data.user.pen);
  EXPECT_EQ(data.user.pen->item, 302);
  EXPECT_EQ(coins(), before - 20);
}

TEST_F(PensTab, APenBuyOrRechargeTheBackEndRefusesForCoinsShowsItsReasonGrantsNothingAndChargesNothing) {
  used_up_pen_302();
  // Coins spent elsewhere: the back end holds fewer than the phone still shows.
  servers().admin({"player", "--id", std::to_string(guest.id), "--coins", "10"});
  open_pens();
  struct Case {
    const char* what;
    int pen;
  };
  // Buying answers 202 with the balance; recharging answers an error with it.
  for (const Case& c : {Case{"buy", 303}, Case{"recharge", 302}}) {
    SCOPED_TRACE(c.what);
    // The phone has to believe it can pay, or the request might never leave it. Set in each round,
    // because the refusal in the first one has brought the count down to 10.
    DataManager::gameData().user.coin = 1000;
    TopBarController::Refresh();
    // A copy, not a reference: a reference into the session would follow any change to the pen,
    // and the comparisons below would compare it with itself.
    const ProductModel before = *ProductModel::GetByID(DataManager::gameData().pencils, c.pen);
    h_.tap(row(c.pen) + "Buy");
    ASSERT_TRUE(run_until([&] { return shown("Toast") && h_.text("Toast/Panel/Text") == "سکه کافی نداری."; }));
    run_seconds(0.5);
    const ProductModel& after = *ProductModel::GetByID(DataManager::gameData().pencils, c.pen);
    EXPECT_EQ(after.isOpen, before.isOpen);
    EXPECT_EQ(after.remainingCharge, before.remainingCharge);
    EXPECT_NE(DataManager::gameData().user.pen->item, c.pen);
    EXPECT_EQ(coins(), 10) << "the back end's count";
    EXPECT_EQ(coin_text(), "10");
    EXPECT_EQ(server_coins(), 10);
    // The count falls from 1000 to 10 without an event, since correcting the balance is not
    // spending and must not be reported as a pen bought.
    EXPECT_TRUE(pen_coin_changes().empty());
    // Without this wait the second round could find the first round's toast, which has the same
    // text, and pass before its own answer came.
    run_seconds(3);  // the toast goes
  }
}

using PensTabScreenshots = PensTab;

// The alias gives the screenshot a suite name of its own, so it can be selected apart from the
// other pen tests while using the same fixture.
TEST_F(PensTabScreenshots, ThePensTabAfterARecharge) {
  used_up_pen_302();
  open_pens();
  h_.tap(row(302) + "Buy");
  auto& data = DataManager::gameData();
  ASSERT_TRUE(run_until([&] { return data.user.pen && data.user.pen->item == 302; }));
  run_seconds(1);
  h_.screenshot(test_support::screenshot_folder("menu_shop") / "shop_pens_recharged.png");
  EXPECT_TRUE(shown(row(302) + "InUse"));
  EXPECT_EQ(h_.text(row(302) + "Detail"), "60/60");
  const engine::Color fill = test_support::pixel_at(h_, h_.centre(row(302) + "Charge/Fill"));
  // The gap between the strongest and weakest channel is 0 for any grey, so more than 0.3 needs a
  // real colour: (0.9, 0.5, 0.2) gives 0.7. An empty or grey bar fails.
  EXPECT_GT(std::max({fill.r, fill.g, fill.b}) - std::min({fill.r, fill.g, fill.b}), 0.3f) << "a coloured, full bar";
}

}  // namespace
}  // namespace shop_test
