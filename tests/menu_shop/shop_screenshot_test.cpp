// Pictures of the shop as the player sees it (see tests/support/screenshots.h): the coins tab
// with the offers, the pens tab, the store's purchase sheet and the thank-you alert.
#include <string>

#include "engine/ui/rect_transform.h"
#include "tests/menu_shop/shop_fixture.h"
#include "tests/support/screenshots.h"

namespace shop_test {
namespace {

class ShopScreenshots : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    folder_ = test_support::screenshot_folder("menu_shop");
    // The free coins are due; the video coins come back in 2 h 5 min.
    auto& local = DataManager::gameData().localData;
    local.NextTimeToEarnFreeCoin = tramzo::serialization::kMinDateTime;
    local.nextTimeToSeeVideoAd = tramzo::serialization::DateTime(
        std::chrono::duration_cast<tramzo::serialization::Ticks>(std::chrono::microseconds(PlatformServices::UtcNow()) +
                                                                 std::chrono::minutes(125) + std::chrono::seconds(20)));
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("shop_" + name + ".png")); }
  engine::Color of(const std::string& path) { return test_support::pixel_at(h_, h_.centre(path)); }
  std::filesystem::path folder_;
};

TEST_F(ShopScreenshots, TheCoinsTabWithAnOffer) {
  open_shop();
  run_seconds(1);
  save("coins");
  const engine::Color offer = of(kCoins + "Offers/Offer 151/Kicker");
  EXPECT_GT(offer.r, 0.9f);  // the orange-pink offer card
  EXPECT_EQ(h_.text(kCoins + "Offers/Offer 151/Buy/Label"), "99,000 تومان ");
  // The packs read right to left: the first of a row on the right.
  auto rect = [&](int id) { return h_.node(product(id)).get_component<engine::ui::RectTransform>()->screen_rect(); };
  EXPECT_GT(rect(101).x, rect(102).x);
  EXPECT_LT(rect(102).y, rect(103).y);
}

TEST_F(ShopScreenshots, ThePensTab) {
  DataManager::gameData().user.level = 4;
  open_shop();
  h_.tap(kShop + "Tabs/Buttons/Tab2");
  run_seconds(1.5);
  save("pens");
  EXPECT_GT(test_support::brightness(of(kShop + "Tabs/Content/PensPage/List/Content/Pen 301/Card/Name")), 0.8f);
}

TEST_F(ShopScreenshots, ThePurchaseSheetAndTheThankYouAlert) {
  open_shop();
  tap_in_shop(product(102));
  run_seconds(1);
  save("sheet");
  EXPECT_EQ(h_.text(kSheet + "Product"), "صندوقچه سکه");
  EXPECT_EQ(h_.text(kSheet + "Price"), "39,000 تومان ");
  h_.tap(kSheet + "Pay");
  ASSERT_TRUE(run_until([&] { return buy_requests() >= 1; }));
  run_seconds(1.5);
  save("thanks");
  EXPECT_EQ(h_.text(kAlert + "Top/title"), ShopController::ThanksTitle);
  EXPECT_EQ(h_.text(kAlert + "Content/Message"), "خرید شما موفقیت آمیز بود و 1500 سکه دریافت کردید.");
}

}  // namespace
}  // namespace shop_test
