// The shipped game-card template: icon by kind name, colours, the lock with its level and grey
// icon, the difficulty bars and label, the free-try counter, the shine, and which action a tap runs.
#include <gtest/gtest.h>

#include <string>

#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "engine/core/prefab.h"
#include "engine/testing/harness_fixture.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/services.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_components.h"
#include "menu/minigames/GameCardComponents.h"
#include "menu/minigames/GameCardController.h"
#include "menu/minigames/GreyOutEffect.h"
#include "tests/backend/test_folder.h"

namespace {

using Controllers::GameCardController;
using Kavlo::Models::MiniGameTypeModel;
using Project::Common::Controllers::DataManager;

// Fills the shipped game-card prefab with different kinds and checks what a player would see and
// what a tap runs. No back end is involved: the fixture builds the card on a bare canvas, and
// setCardProperties() is called again on the same card to show that a refill replaces the earlier
// state. Lock and free-try results depend on the allowance held in the DataManager's shared data,
// which is why that data is forgotten before and after each test.
class GameCard : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    // Points the saved data at a fresh folder before the DataManager is used, so one test's file
    // cannot reach the next.
    Kavlo::Helpers::GameData::path = tramzo::testing::freshTestFolder() / "data.xml";
    DataManager::Forget();
    // An allowance of two free tries, on which the "/2" counters and the tap cases below rely.
    DataManager::gameData().config.numOfFreeTryLockedGames = 2;
    // Component types are registered before the prefab is instantiated, because it is built from
    // them.
    engine::ui::register_ui_components();
    Controllers::RegisterGameCardComponents();
    engine::Node& canvas = engine::testing::add_canvas(h_.scene(), "Canvas");
    root = &engine::instantiate_prefab("MiniGames/GameCard", &canvas);
    card = root->get_component<GameCardController>();
    h_.step_frames();
  }
  void TearDown() override { DataManager::Forget(); }

  // A complete kind in which only the lock state and the tries vary. Tests that need a missing or
  // odd value change that one field afterwards.
  static MiniGameTypeModel Kind(bool unlocked, int tries = 0) {
    MiniGameTypeModel kind;
    kind.id = 3;
    kind.name = "memory_draw";
    kind.persianName = "نقاشی از حفظ";
    kind.color1 = "2BA84A";
    kind.color2 = "0E3B1A";
    kind.unlockLevel = 6;
    kind.isUnlocked = unlocked;
    kind.tryingNumber = tries;
    kind.difficultyLevel = "Hard";
    return kind;
  }
  std::string Text(const std::string& path) { return h_.text("Canvas/GameCard/" + path); }
  bool Shown(const std::string& path) { return h_.node("Canvas/GameCard/" + path).active_in_hierarchy(); }
  engine::Color Colour(const std::string& path) {
    return h_.node("Canvas/GameCard/" + path).get_component<engine::ui::Graphic>()->color;
  }
  engine::ui::Image& Icon() { return *h_.node("Canvas/GameCard/Card/Icon").get_component<engine::ui::Image>(); }
  engine::ui::Panel& Background() { return *h_.node("Canvas/GameCard/Card").get_component<engine::ui::Panel>(); }

  engine::Node* root = nullptr;
  GameCardController* card = nullptr;
};

// The tolerance absorbs float rounding but is far below one 8-bit colour step, 1/255 or about
// 0.004, so a colour that is off by one still fails.
void ExpectColour(engine::Color actual, engine::Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-4) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-4) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-4) << what;
}

TEST_F(GameCard, ShowsTheKindsIconNameAndColours) {
  card->setCardProperties(Kind(true), {}, {}, false);
  h_.step_frames();
  EXPECT_EQ(Icon().sprite, engine::ui::Services::shared().sprite("MiniGames/Icons/memory_draw"));
  EXPECT_EQ(Text("Card/Name"), "نقاشی از حفظ");
  // color1 fills the top of the card and color2 is the far end of its gradient.
  ExpectColour(Background().color, engine::Color::rgb(0x2BA84A), "top");
  ExpectColour(Background().gradient_to, engine::Color::rgb(0x0E3B1A), "bottom");
  EXPECT_FALSE(Shown("Card/Lock"));
  EXPECT_FALSE(Shown("Card/Tries"));
  EXPECT_FALSE(Shown("Card/Shine"));
}

TEST_F(GameCard, AKindWithoutANameOrWithoutAPictureShowsTheUnknownIcon) {
  const auto unknown = engine::ui::Services::shared().sprite(GameCardController::kUnknownIcon);
  // No name, an empty name and a name without a picture all have to end at the same fallback icon.
  for (const std::optional<std::string>& name : {std::optional<std::string>{}, std::optional<std::string>{""},
                                                 std::optional<std::string>{"a_kind_from_a_later_version"}}) {
    MiniGameTypeModel kind = Kind(true);
    kind.name = name;
    card->setCardProperties(kind, {}, {}, false);
    EXPECT_EQ(Icon().sprite, unknown) << name.value_or("(none)");
  }
}

TEST_F(GameCard, DifficultyShowsItsBarsAndLabelAndAnyOtherValueHidesIt) {
  using C = GameCardController;
  struct Case {
    std::optional<std::string> value;
    bool shown;
    engine::Color bars[3];
    const char* label;
  };
  // Values match exactly: lower-case "easy" and the Persian word hide the whole block just as a
  // missing value does. The expected labels use joined letter forms stored in display order, so
  // they begin with the word's last letter.
  const Case cases[] = {
      {"Easy", true, {C::kEasyBar, C::kEasyDimBar, C::kEasyDimBar}, "ﻥﺎﺳﺁ"},
      {"Normal", true, {C::kNormalBar, C::kNormalBar, C::kNormalDimBar}, "ﻂﺳﻮﺘﻣ"},
      {"Hard", true, {C::kHardBar, C::kHardBar, C::kHardBar}, "ﺭﺍﻮﺷﺩ"},
      {"آسان", false, {}, ""},
      {"easy", false, {}, ""},
      {std::nullopt, false, {}, ""},
  };
  for (const Case& c : cases) {
    const std::string what = c.value.value_or("(none)");
    MiniGameTypeModel kind = Kind(true);
    kind.difficultyLevel = c.value;
    card->setCardProperties(kind, {}, {}, false);
    EXPECT_EQ(Shown("Card/Difficulty"), c.shown) << what;
    // The first hidden case follows "Hard" on the same card, so the empty label also shows that a
    // refill clears the old text.
    EXPECT_EQ(Text("Card/Difficulty/Label"), c.label) << what;
    // A hidden case lists no bar colours, so there is nothing to compare.
    if (!c.shown) continue;
    for (int i = 0; i < 3; ++i)
      ExpectColour(Colour("Card/Difficulty/Bars/Bar" + std::to_string(i)), c.bars[i],
                   what + " bar " + std::to_string(i));
  }
}

TEST_F(GameCard, ALockedCardShowsItsLevelAGreyIconAndHalfStrengthColoursUntilUnlocked) {
  card->setCardProperties(Kind(false), {}, {}, false);
  h_.step_frames();
  EXPECT_TRUE(Shown("Card/Lock"));
  EXPECT_EQ(Text("Card/Lock/Badge/Level"), "6");
  const auto coloured = engine::ui::Services::shared().sprite("MiniGames/Icons/memory_draw");
  // The locked card shows a different sprite, not the coloured one with a tint.
  ASSERT_NE(Icon().sprite, coloured);
  // Every pixel of the shown picture is a grey, and the picture is not blank.
  const engine::render::Image& shown = *Icon().sprite->image;
  // Counts the pixels that are not fully transparent. An empty picture would pass the grey check,
  // since its channels are equal too, so over a quarter must be visible: more than 1024 pixels for
  // a 64 by 64 icon.
  int opaque = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const engine::Pixel p = shown.at(x, y);
      ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
      opaque += p.a > 0;
    }
  EXPECT_GT(opaque, shown.width() * shown.height() / 4);
  // Half strength is done through alpha, on both ends of the gradient.
  EXPECT_NEAR(Background().color.a, 0.5, 1e-4);
  EXPECT_NEAR(Background().gradient_to.a, 0.5, 1e-4);

  // Unlocks the card without refilling it. The coloured sprite and the full alpha must come back,
  // so the locked look may not overwrite what it needs to restore them.
  card->SetLockProperties(true, 6);
  h_.step_frames();
  EXPECT_FALSE(Shown("Card/Lock"));
  EXPECT_EQ(Icon().sprite, coloured);
  EXPECT_NEAR(Background().color.a, 1, 1e-4);
}

TEST_F(GameCard, ALockedCardCountsItsFreeTriesUpToTheAllowance) {
  struct Case {
    int tries;
    const char* shown;
  };
  // The count stops at the allowance, so 7 tries still read "2/2".
  for (const Case& c : {Case{0, "0/2"}, Case{1, "1/2"}, Case{2, "2/2"}, Case{7, "2/2"}}) {
    card->setCardProperties(Kind(false, c.tries), {}, {}, false);
    EXPECT_TRUE(Shown("Card/Tries")) << c.tries;
    EXPECT_EQ(Text("Card/Tries/Count"), c.shown) << c.tries;
  }
}

TEST_F(GameCard, ATapRunsThePlayActionWhileUnlockedOrWithFreeTriesLeftAndTheLockActionOtherwise) {
  struct Case {
    bool unlocked;
    int tries;
    bool plays;
  };
  // Locked cards play after 0 or 1 tries and switch to the lock action at 2, the allowance. An
  // unlocked card ignores the count, so 9 tries still play.
  const Case cases[] = {{true, 0, true},  {true, 9, true},   {false, 0, true},
                        {false, 1, true}, {false, 2, false}, {false, 3, false}};
  for (const Case& c : cases) {
    int played = 0, locked = 0;
    // The actions hold references to this pass's counters. The card is refilled before each tap,
    // so an earlier pass's actions are not run.
    card->setCardProperties(
        Kind(c.unlocked, c.tries), [&] { ++played; }, [&] { ++locked; }, false);
    h_.step_frames();
    h_.tap("Canvas/GameCard");
    const std::string what = std::string(c.unlocked ? "unlocked" : "locked") + " after " + std::to_string(c.tries);
    EXPECT_EQ(played, c.plays ? 1 : 0) << what;
    EXPECT_EQ(locked, c.plays ? 0 : 1) << what;
  }
}

TEST_F(GameCard, ARefilledCardDropsTheEarlierActionAndAnAbsentActionDoesNothing) {
  int earlier = 0;
  card->setCardProperties(
      Kind(true), [&] { ++earlier; }, {}, false);
  // Locked with both tries spent, so the tap goes to the lock action, which is empty. Both play
  // actions raise the same counter, so 0 shows that neither the old nor the new one ran.
  card->setCardProperties(
      Kind(false, 2), [&] { ++earlier; }, {}, false);
  h_.step_frames();
  h_.tap("Canvas/GameCard");
  EXPECT_EQ(earlier, 0);
}

TEST_F(GameCard, AShinyCardSweepsALightBandAcrossIt) {
  card->setCardProperties(Kind(true), {}, {}, true);
  h_.step_frames();
  ASSERT_TRUE(Shown("Card/Shine"));
  auto& band = *h_.node("Canvas/GameCard/Card/Shine").get_component<engine::ui::RectTransform>();
  // Taken after the first frame, so the movement is measured from where the running sweep has
  // placed the band.
  const float start = band.anchored_position().x;
  h_.step_seconds(0.4);
  const float middle = band.anchored_position().x;
  // In 0.4 seconds the band must move right by more than 100 units yet stay left of 300, so a
  // still band and one that jumps too far both fail.
  EXPECT_GT(middle, start + 100);
  EXPECT_LT(middle, 300);
}

}  // namespace
