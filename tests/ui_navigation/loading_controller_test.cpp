// The loading overlay from its template: one showing at a time, a pen picked at random.
#include <algorithm>
#include <set>

#include "engine/testing/harness_fixture.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationComponents.h"

namespace {

using MorvaneEssentials::LoadingController;
using Project::Common::Scripts::NessessoryObject;

class Loading : public engine::testing::HarnessTest {
 protected:
  void SetUp() override {
    UiNavigationManager::RegisterNavigationComponents();
    h_.scene();
  }
  LoadingController& live() { return NessessoryObject::GetInstance<LoadingController>(); }
  engine::Node& overlay() { return live().node().child(0); }
};

TEST_F(Loading, ShowingTwiceIsOneShowingAndHideTakesItAway) {
  LoadingController::Show();  // no scene brought one: it comes from its template
  h_.step_frames();
  ASSERT_TRUE(LoadingController::IsShowing());
  EXPECT_EQ(&live().node().scene(), &h_.scenes().persistent_scene());
  const auto pen = live().penImage->sprite;
  const engine::Color line = live().lineImage->color;
  for (int i = 0; i < 30; ++i) LoadingController::Show();  // four pens: a new pick would show
  EXPECT_EQ(live().penImage->sprite, pen);
  EXPECT_EQ(live().lineImage->color, line);
  EXPECT_EQ(h_.scenes().find_components<LoadingController>().size(), 1u);

  LoadingController::Hide();
  EXPECT_FALSE(LoadingController::IsShowing());
  EXPECT_FALSE(overlay().active_self());
  LoadingController::Hide();  // hiding what is hidden is nothing
  EXPECT_FALSE(LoadingController::IsShowing());
}

TEST_F(Loading, EachShowingPicksOneOfThePensAndGivesTheLineItsColour) {
  std::set<const engine::ui::Sprite*> seen;
  for (int i = 0; i < 60; ++i) {
    LoadingController::Show();
    const auto& pens = live().pens;
    const auto* sprite = live().penImage->sprite.get();
    auto it = std::find_if(pens.begin(), pens.end(), [&](const auto& p) { return p.penSprite.get() == sprite; });
    ASSERT_NE(it, pens.end());
    EXPECT_EQ(live().lineImage->color, it->color);
    seen.insert(sprite);
    LoadingController::Hide();
  }
  EXPECT_EQ(seen.size(), live().pens.size());  // 60 fair picks of 4 miss one with odds below 1e-6
}

TEST_F(Loading, ThePenRunsAlongItsGrowingLineWhileShown) {
  LoadingController::Show();
  h_.step_frames();
  engine::Node& pen = live().penImage->node();
  const float start = pen.transform().local_position().x;
  const float fill = live().lineImage->fill_amount;
  h_.step_seconds(0.5);
  EXPECT_LT(pen.transform().local_position().x, start - 50);  // towards the left
  EXPECT_GT(live().lineImage->fill_amount, fill + 0.2f);
}

}  // namespace
