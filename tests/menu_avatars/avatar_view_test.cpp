// The avatar view template: a tile's badge, worn mark and tap, and a player's picture from the
// real back end shown at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/api/ServerApi.h"
#include "engine/core/prefab.h"
#include "engine/testing/ui_nodes.h"
#include "menu/avatars/AvatarComponents.h"
#include "menu/avatars/AvatarController.h"
#include "tests/backend_web/web_fixture.h"

namespace {

using Kavlo::Controllers::AvatarController;
using Kavlo::Models::ProductModel;

// Creates the avatar view from its template on a bare canvas, without the menu scene, and fills it
// directly through SetAvatar and setAvatarItems. The badge and tap tests use made-up avatars,
// while the picture test signs up and takes real ones from the back end. One view is filled
// repeatedly, so each fill must fully replace what the previous one left.
class AvatarView : public web_test::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // Comes before the prefab is created, so that its component types are already registered when
    // the template is built.
    Kavlo::Controllers::RegisterAvatarComponents();
    canvas_ = &engine::testing::add_canvas(h_.scene(), "Canvas");
    view_ = engine::instantiate_prefab(AvatarController::TemplatePath, canvas_).get_component<AvatarController>();
    h_.step_frames(1);
  }
  // The badge is the parent node of the price text. active_self reads that node's own flag, so the
  // state of the canvas above it plays no part.
  bool badge_shown() { return view_->priceText->node().parent()->active_self(); }
  bool worn_mark_shown() { return view_->currentAvatarIcon->active_self(); }

  // The avatars the back end sells, as the game information brings them.
  std::vector<ProductModel> avatars_for_sale() {
    sign_up();
    web_test::Outcome<InitialModel> info;
    Kavlo::Api::ServerApi::GetInitialData(host, "1.0.0", info.on_success(), info.on_error());
    // ASSERT macros work only in functions returning void, so failures here are recorded with
    // EXPECT and the function carries on to return a list.
    EXPECT_TRUE(run_until([&] { return info.reported(); }));
    EXPECT_EQ(info.successes, 1) << info.error;
    // A failed request gives an empty list, which the caller checks before it uses front() or
    // back().
    return info.result ? info.result->avatars : std::vector<ProductModel>{};
  }

  engine::Node* canvas_ = nullptr;
  AvatarController* view_ = nullptr;
};

TEST_F(AvatarView, TheBadgeShowsThePriceOrTheLevelAnAvatarNeeds) {
  struct Case {
    const char* what;
    bool isOpen;
    std::int32_t buyType;
    double price;
    bool levelIsEnough;
    bool isUserAvatar;
    bool badge;
    const char* text;  // when the badge shows
    bool worn;
  };
  // The cases fix the order of the rules: owned hides the badge, otherwise a level that is too low
  // wins over the price. The worn mark needs both isOpen and isUserAvatar, so the last case shows
  // a price and no mark.
  for (const Case& c : {
           Case{"coins", false, ProductModel::BuyWithCoins, 250, true, false, true, "<sprite=1>250", false},
           Case{"store, a fractional price", false, ProductModel::BuyInStore, 12.5, true, false, true,
                "<sprite=1>12.5<sprite=1>", false},
           Case{"above the level", false, ProductModel::BuyWithCoins, 250, false, false, true, "<sprite=2>7", false},
           Case{"owned, not worn", true, ProductModel::BuyWithCoins, 250, true, false, false, "", false},
           Case{"owned and worn", true, ProductModel::BuyWithCoins, 250, true, true, false, "", true},
           Case{"worn but not owned: no mark", false, ProductModel::BuyWithCoins, 250, true, true, true,
                "<sprite=1>250", false},
       }) {
    ProductModel avatar;
    avatar.id = 405;
    avatar.isOpen = c.isOpen;
    avatar.buyType = c.buyType;
    avatar.price = c.price;
    // The same level is set in every case, yet it appears only where levelIsEnough is false: the
    // caller's flag decides, and the number only supplies the text.
    avatar.level = 7;
    view_->SetAvatar(avatar, {}, c.isUserAvatar, c.levelIsEnough);
    EXPECT_EQ(badge_shown(), c.badge) << c.what;
    if (c.badge) {
      EXPECT_EQ(view_->priceText->text(), c.text) << c.what;
    }
    EXPECT_EQ(worn_mark_shown(), c.worn) << c.what;
  }
}

TEST_F(AvatarView, ATapRunsTheActionOfTheLatestFill) {
  std::vector<std::string> taps;
  ProductModel avatar;
  view_->SetAvatar(avatar, [&] { taps.push_back("first"); }, false, true);
  // The second fill must replace the first action, not add to it; otherwise one tap would record
  // both names.
  view_->SetAvatar(avatar, [&] { taps.push_back("second"); }, false, true);
  h_.tap("Canvas/AvatarView");
  EXPECT_EQ(taps, std::vector<std::string>{"second"});
  // An empty function must also clear the earlier action. If "second" were still attached, the
  // next tap would raise the count to 2.
  view_->SetAvatar(avatar, {}, false, true);
  h_.tap("Canvas/AvatarView");
  EXPECT_EQ(taps.size(), 1u) << "a tile filled without an action does nothing";
}

TEST_F(AvatarView, TheBackEndsAvatarPictureShowsWithoutFadingAndAnEmptyAddressKeepsIt) {
  const auto avatars = avatars_for_sale();
  ASSERT_FALSE(avatars.empty());
  ASSERT_TRUE(avatars.front().image && !avatars.front().image->empty());
  view_->SetAvatar(avatars.front(), {}, false, true);
  engine::ui::Image* picture = view_->avatarImg;
  ASSERT_TRUE(run_until([&] { return picture->sprite != nullptr; }));
  // Steps a single frame after the sprite arrives, so a picture that was fading in would still
  // have an alpha below 1.
  h_.step_frames(1);
  EXPECT_EQ(picture->color.a, 1) << "shown fully at once";
  EXPECT_GT(picture->sprite->image->width(), 0);
  const auto shown = picture->sprite;

  // An empty string and a missing value both mean no address, and neither may clear the picture or
  // start a new one.
  view_->setAvatarItems(std::string());
  view_->setAvatarItems(std::nullopt);
  // Gives a wrongly started load time to finish before the sprite is compared.
  settle();
  EXPECT_EQ(picture->sprite, shown);

  // Another player's address replaces it.
  view_->setAvatarItems(avatars.back().image);
  ASSERT_TRUE(run_until([&] { return picture->sprite != shown; }));
}

}  // namespace
