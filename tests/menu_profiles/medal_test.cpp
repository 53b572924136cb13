// One medal from its template on the real menu: the level sprite with the overflow badge and the
// kind's corner and tooltip for a mini-game medal; the picture from the back end with a badge
// counting the wins after the first for an image medal.
#include <gtest/gtest.h>

#include <string>

#include "app/images/RemoteImage.h"
#include "engine/core/prefab.h"
#include "engine/core/resources.h"
#include "menu/medals/MedalController.h"
#include "tests/ui_menu/home_fixture.h"

namespace profiles_test {
namespace {

using ::Controllers::MedalController;
using Project::Common::Controllers::DataManager;

// Builds medals from the prefab inside a row of the home page and reads back their sprite, badge,
// corner and tooltip. SetUp fills the catalogue with one invented kind, number 7, before the menu
// loads; a medal of game 7 takes its looks from that kind, while game 0 with an address shows a
// downloaded picture. Each test describes a medal with of() and passes it to make(), which returns
// the live controller.
class Medal : public home_test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    Kavlo::Models::MiniGameTypeModel kind;
    kind.id = 7;
    kind.name = "NoSuchIcon";
    kind.persianTitle = "جمع سریع";
    kind.color1 = "ff8a00";
    kind.color2 = "5b3fd1";
    DataManager::gameData().miniGameTypes = {kind};
    menu_test::MarkGameInformationLoaded();
    h_.load_scene("menu");
    settle(40);
  }

  // Every call adds one more copy to the same row and removes none, so child counts have to be
  // taken after the call.
  MedalController& make(::Models::MedalModel medal) {
    engine::Node& row = h_.node("Menu/Pages/Home/Content/Hero");
    engine::Node& copy = engine::instantiate_prefab(std::string(MedalController::TemplatePath), &row);
    auto* controller = copy.get_component<MedalController>();
    controller->SetMedalProperties(medal, &row);
    settle(3);
    return *controller;
  }
  static ::Models::MedalModel of(int game, int total, std::string url = "") {
    ::Models::MedalModel medal;
    medal.game = game;
    medal.total = total;
    if (!url.empty()) medal.medalUrl = std::move(url);
    return medal;
  }
  static std::shared_ptr<const engine::ui::Sprite> level(const char* name) {
    return engine::Resources::instance().load<engine::ui::Sprite>(std::string("UI/Medals/") + name);
  }
  // An empty result means the badge is hidden, not that its text is blank.
  static std::string badge(MedalController& m) {
    if (!m.count->active_self()) return "";
    return m.count->child(0).get_component<engine::ui::Text>()->text();
  }
};

TEST_F(Medal, AMiniGameMedalShowsItsLevelSpriteAndBadgesTheLevelsBeyondTheLast) {
  struct Case {
    int total;
    const char* sprite;
    const char* badge;
  };
  // There are three level sprites. Total 3 is the last without a badge; total 5 keeps gold and
  // badges 5 - 3 = 2.
  for (const Case& c : {Case{1, "bronze", ""}, Case{2, "silver", ""}, Case{3, "gold", ""}, Case{5, "gold", "2"}}) {
    MedalController& medal = make(of(7, c.total));
    EXPECT_EQ(medal.icon->sprite, level(c.sprite)) << c.total;
    EXPECT_EQ(badge(medal), c.badge) << c.total;
  }
}

TEST_F(Medal, AMiniGameMedalWearsItsKindsColoursAndAnIconEvenWhenTheKindHasNoneOfItsOwn) {
  MedalController& medal = make(of(7, 2));
  ASSERT_TRUE(medal.kindCorner->node().active_self());
  EXPECT_EQ(medal.kindCorner->color, engine::Color::rgb(0xff8a00));
  EXPECT_EQ(medal.kindCorner->gradient_to, engine::Color::rgb(0x5b3fd1));
  // No icon goes by the kind's name, so a sprite here must come from a fallback.
  EXPECT_NE(medal.kindIcon->sprite, nullptr);
}

TEST_F(Medal, TappingAMiniGameMedalNamesTheChallengeAndTheLevelInATooltip) {
  MedalController& medal = make(of(7, 4));
  // The tooltip gives the true level, 4, although the sprite stops at the third.
  EXPECT_EQ(medal.TooltipShown(), "اول شدن در چالش جمع سریع   <color=blue> سطح 4</color>");
  engine::Node& row = h_.node("Menu/Pages/Home/Content/Hero");
  const int before = row.child_count();
  h_.tap(medal.node().path());
  settle(5);
  ASSERT_EQ(row.child_count(), before + 1);
  // The tooltip is added to the row given to SetMedalProperties, as its last child.
  engine::Node& tip = row.child(row.child_count() - 1);
  EXPECT_EQ(tip.child(0).child(0).get_component<engine::ui::Text>()->text(), medal.TooltipShown());
}

TEST_F(Medal, AnImageMedalShowsThePictureFromTheBackEndAndCountsTheWinsAfterTheFirst) {
  const std::string url = servers().api_url() + "/media/medals/gold.png";
  // The badge is the total less one: 4 wins show 3, and a single win shows none.
  for (const auto& [total, shownBadge] : {std::pair{1, ""}, std::pair{2, "1"}, std::pair{4, "3"}}) {
    MedalController& medal = make(of(0, total, url));
    EXPECT_FALSE(medal.kindCorner->node().active_self());
    EXPECT_EQ(badge(medal), shownBadge) << total;
    auto* picture = medal.icon->node().get_component<client::RemoteImage>();
    ASSERT_NE(picture, nullptr);
    // Waiting ends on an error too, so a failed download is reported with its message instead of
    // as a timeout.
    ASSERT_TRUE(run_until([&] { return picture->loaded() || !picture->error().empty(); }));
    EXPECT_TRUE(picture->loaded()) << picture->error();
    EXPECT_EQ(medal.TooltipShown(), "") << "an image medal has no tooltip";
  }
}

TEST(MedalLevels, WithoutLevelSpritesNothingIsBadged) {
  // Plain subtraction would give 4 - 0 = 4 here; with no sprites the badge must stay 0.
  EXPECT_EQ(MedalController::ForLevel(4, 0).badge, 0);
  EXPECT_EQ(MedalController::ForLevel(0, 3).sprite, 0u);  // a level below 1 shows the first
}

}  // namespace
}  // namespace profiles_test
