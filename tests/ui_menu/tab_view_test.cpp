// The paged tab view driven by a finger through the harness: layout, flicks and slow drags,
// glides, tab buttons and page dots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/testing/harness_fixture.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/widgets.h"
#include "ui/menu/TabViewScroll.h"

namespace {

using engine::Vec2;
using engine::testing::add_box;
using engine::testing::add_canvas;
using IL_TabView::TabViewScroll;

struct TabViewShape {
  int pages = 3;
  int buttons = 0;  // tab buttons under the pages (0: none)
  int dots = -1;    // page dots (-1: no dot sprites at all)
  int dotWithoutImage = -1;
  int startingPage = 0;
  float width = 600;
  bool startLaidOut = false;  // the view is laid out before the paged view starts (a page shown later)
};

class TabView : public engine::testing::HarnessTest {
 protected:
  static constexpr Vec2 kCentre{540, 900};
  static constexpr float kHeight = 1000;

  TabViewScroll& make(const TabViewShape& shape) {
    engine::Node& canvas = add_canvas(h_.scene(), "Canvas");
    engine::Node& view = add_box(canvas, "Tabs", kCentre, {shape.width, kHeight});
    view.add_component<engine::ui::Mask>();
    // The paged view comes first on the node: it notes where a drag began before the scroll view moves.
    auto& tabs = view.add_component<TabViewScroll>();
    if (shape.startLaidOut) tabs.set_enabled(false);
    scroll = &view.add_component<engine::ui::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->inertia = false;
    engine::Node& content = view.create_child("Content");
    scroll->content = &content.add_component<engine::ui::RectTransform>();
    for (int i = 0; i < shape.pages; ++i) add_box(content, "Page " + std::to_string(i), {0, 0}, {10, 10});
    tabs.startingPage = shape.startingPage;
    if (shape.buttons > 0) {
      tabs.useButtons = true;
      engine::Node& buttons = add_box(view, "Buttons", {0, 0}, {10, 10}, false);
      tabs.buttonsContainer = buttons.get_component<engine::ui::RectTransform>();
      for (int i = 0; i < shape.buttons; ++i)
        add_box(buttons, "Tab " + std::to_string(i), {0, 0}, {10, 10}).add_component<engine::ui::Button>();
    }
    if (shape.dots >= 0) {
      tabs.unselectedPage = sprite("UI/Icons/dot");
      tabs.selectedPage = sprite("UI/Icons/dot_selected");
      engine::Node& dots = add_box(canvas, "Dots", {540, 1500}, {300, 40}, false);
      for (int i = 0; i < shape.dots; ++i)
        add_box(dots, "Dot " + std::to_string(i), {0, 0}, {4, 4}, i != shape.dotWithoutImage);
      tabs.pageSelectionIcons = &dots;
    }
    h_.step_frames(2);
    if (shape.startLaidOut) {
      tabs.set_enabled(true);
      h_.step_frames(2);
    }
    return tabs;
  }

  static std::shared_ptr<const engine::ui::Sprite> sprite(const char* path) {
    return engine::Resources::instance().load<engine::ui::Sprite>(path);
  }
  float contentX() const { return scroll->content->anchored_position().x; }
  engine::ui::RectTransform& rect(const std::string& path) {
    return *h_.node(path).get_component<engine::ui::RectTransform>();
  }
  // A finger across the view from `fromX` to `toX`, taking `seconds`.
  void swipe(float fromX, float toX, double seconds) {
    constexpr int kMoves = 6;
    h_.press({fromX, kCentre.y});
    for (int i = 1; i <= kMoves; ++i) {
      h_.move({fromX + (toX - fromX) * i / kMoves, kCentre.y});
      if (seconds > 0.2) h_.step_seconds(seconds / kMoves);
    }
    h_.release({toX, kCentre.y});
  }

  engine::ui::ScrollRect* scroll = nullptr;
};

TEST_F(TabView, PagesLieSideBySideOneViewWideAndTheStartingPageIsClamped) {
  TabViewScroll& tabs = make({.pages = 3, .startingPage = 7, .width = 600.7f});
  ASSERT_EQ(tabs.PageCount(), 3);
  // a = 600 (the width truncated); page i at 300 - 900 + 600 i; its resting place the negative.
  const std::vector<Vec2> expected = {{600, 0}, {0, 0}, {-600, 0}};
  EXPECT_EQ(tabs.PagePositions(), expected);
  EXPECT_EQ(tabs.CurrentPage(), 2);
  // (The elastic edge takes up the 0.7 the truncation left over.)
  EXPECT_NEAR(contentX(), -600, 0.5);
  for (int i = 0; i < 3; ++i) {
    auto& page = rect("Canvas/Tabs/Content/Page " + std::to_string(i));
    EXPECT_EQ(page.size().x, 600);
    EXPECT_EQ(page.size().y, kHeight);
  }
  // The page shown sits in the view: its middle on the view's middle.
  const auto& shown = rect("Canvas/Tabs/Content/Page 2").screen_rect();
  EXPECT_NEAR(shown.x + shown.w / 2, kCentre.x, 0.5);
}

TEST_F(TabView, AViewLaidOutBeforeItStartsRestsExactlyOnItsStartingPage) {
  // The content still has its first small size when the paged view starts; the scroll view
  // must not pull that towards its bounds.
  TabViewScroll& tabs = make({.pages = 3, .startingPage = 2, .startLaidOut = true});
  EXPECT_EQ(tabs.CurrentPage(), 2);
  h_.step_frames(10);
  EXPECT_EQ(contentX(), -600);
}

struct ButtonRow {
  int count;
  std::vector<float> x;
};

class TabButtons : public TabView, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(TabButtons, ShareTheBottomTwelvePercentEvenlyAroundTheMiddle) {
  const ButtonRow row = GetParam();
  make({.pages = row.count, .buttons = row.count, .width = 800});
  const float w = 800.f / static_cast<float>(row.count);
  for (int i = 0; i < row.count; ++i) {
    auto& button = rect("Canvas/Tabs/Buttons/Tab " + std::to_string(i));
    EXPECT_FLOAT_EQ(button.anchored_position().x, row.x[i]) << "button " << i;
    EXPECT_FLOAT_EQ(button.size().x, w);
    EXPECT_FLOAT_EQ(button.size().y, kHeight * 0.12f);
  }
  // Pages keep the 88% above the buttons.
  auto& page = rect("Canvas/Tabs/Content/Page 0");
  EXPECT_FLOAT_EQ(page.size().y, kHeight * 0.88f);
  EXPECT_FLOAT_EQ(page.anchored_position().y, kHeight * 0.12f / 2);
  const auto& bar = rect("Canvas/Tabs/Buttons").screen_rect();
  EXPECT_NEAR(bar.y + bar.h, kCentre.y + kHeight / 2, 0.5);  // at the bottom of the view
}

INSTANTIATE_TEST_SUITE_P(OddAndEven, TabButtons,
                         ::testing::Values(ButtonRow{3, {-800.f / 3, 0, 800.f / 3}},
                                           ButtonRow{4, {-300, -100, 100, 300}}),
                         [](const auto& info) { return std::to_string(info.param.count) + "Buttons"; });

TEST_F(TabView, ATapOnATabButtonGlidesToItsPageAndSnapsWithTheScrollViewStill) {
  TabViewScroll& tabs = make({.pages = 3, .buttons = 3});
  h_.tap("Canvas/Tabs/Buttons/Tab 2");
  EXPECT_EQ(tabs.CurrentPage(), 2);
  EXPECT_TRUE(tabs.IsGliding());
  h_.step_frames(3);
  // Each frame covers min(10 × frame time, 1) of what is left: part of the way, not all of it.
  EXPECT_LT(contentX(), 0);
  EXPECT_GT(contentX(), -600);
  h_.step_seconds(2);
  EXPECT_FALSE(tabs.IsGliding());
  EXPECT_EQ(contentX(), -600);
  EXPECT_EQ(scroll->velocity().x, 0);
}

TEST_F(TabView, WithTabButtonsOtherThanPagesItSaysSoAndTheButtonsDoNothing) {
  engine::LogCapture log;
  TabViewScroll& tabs = make({.pages = 3, .buttons = 2});
  EXPECT_EQ(log.count(engine::LogLevel::Warning, TabViewScroll::kButtonsMismatch), 1);
  h_.tap("Canvas/Tabs/Buttons/Tab 1");
  h_.step_seconds(1);
  EXPECT_EQ(tabs.CurrentPage(), 0);
  EXPECT_EQ(contentX(), 600);
  // The view still pages by dragging.
  swipe(800, 400, 0.1);
  EXPECT_EQ(tabs.CurrentPage(), 1);
}

struct Swipe {
  const char* what;
  int from;     // page shown before
  float fromX;  // finger, screen pixels
  float toX;
  double seconds;
  int expected;  // page after
};

class Swipes : public TabView, public ::testing::WithParamInterface<Swipe> {};

TEST_P(Swipes, TurnOnePageOnlyWhenQuickAndLongEnoughElseSettleOnTheNearest) {
  const Swipe s = GetParam();
  TabViewScroll& tabs = make({.pages = 3, .startingPage = s.from, .width = 400});
  swipe(s.fromX, s.toX, s.seconds);
  EXPECT_EQ(tabs.CurrentPage(), s.expected) << s.what;
  h_.step_seconds(2);
  EXPECT_EQ(contentX(), tabs.PagePositions()[s.expected].x) << s.what;
}

INSTANTIATE_TEST_SUITE_P(Fingers, Swipes,
                         // A view 400 wide (from x 340 to 740): pages rest at content x 400, 0 and -400.
                         ::testing::Values(Swipe{"quick 150 to the left: next page", 0, 700, 550, 0.1, 1},
                                           Swipe{"quick 150 to the right: previous page", 1, 400, 550, 0.1, 0},
                                           Swipe{"quick but only 80: back to the nearest", 0, 700, 620, 0.1, 0},
                                           Swipe{"150 but slower than 0.3 s: back to the nearest", 0, 700, 550, 0.6, 0},
                                           Swipe{"300 slowly: the nearest is the next page", 0, 730, 430, 0.6, 1},
                                           Swipe{"quick but past a whole page: the nearest, two pages on", 0, 730, 30,
                                                 0.1, 2}),
                         [](const auto& info) { return "Swipe" + std::to_string(info.index); });

TEST_F(TabView, ANewDragStopsAGlide) {
  TabViewScroll& tabs = make({.pages = 3});
  tabs.LerpToPage(2);
  h_.step_frames(2);
  h_.press({700, kCentre.y});
  h_.move({690, kCentre.y});
  h_.move({680, kCentre.y});
  EXPECT_FALSE(tabs.IsGliding());
  const float held = contentX();
  h_.step_frames(5);
  EXPECT_EQ(contentX(), held);
  h_.release({680, kCentre.y});
}

TEST_F(TabView, NextAndPreviousScreenStopAtTheEnds) {
  TabViewScroll& tabs = make({.pages = 3});
  tabs.PreviousScreen();
  EXPECT_EQ(tabs.CurrentPage(), 0);
  tabs.NextScreen();
  tabs.NextScreen();
  tabs.NextScreen();
  EXPECT_EQ(tabs.CurrentPage(), 2);
}

TEST_F(TabView, TheDotOfTheShownPageIsTheSelectedSpriteAtItsOwnSize) {
  TabViewScroll& tabs = make({.pages = 3, .dots = 3});
  auto dot = [this](int i) {
    return h_.node("Canvas/Dots/Dot " + std::to_string(i)).get_component<engine::ui::Image>();
  };
  const auto selected = sprite("UI/Icons/dot_selected"), unselected = sprite("UI/Icons/dot");
  EXPECT_EQ(dot(0)->sprite, selected);
  EXPECT_EQ(dot(0)->rect_transform()->size(), selected->size());
  EXPECT_EQ(dot(1)->sprite, nullptr);  // untouched until its page comes
  tabs.LerpToPage(2);
  h_.step_seconds(2);
  EXPECT_EQ(dot(0)->sprite, unselected);
  EXPECT_EQ(dot(0)->rect_transform()->size(), unselected->size());
  EXPECT_EQ(dot(2)->sprite, selected);
}

struct DotMismatch {
  int dots;
  int withoutImage;
  std::string logged;
};

class DotMismatches : public TabView, public ::testing::WithParamInterface<DotMismatch> {};

TEST_P(DotMismatches, AreLoggedByName) {
  const DotMismatch m = GetParam();
  engine::LogCapture log;
  make({.pages = 3, .dots = m.dots, .dotWithoutImage = m.withoutImage});
  EXPECT_EQ(log.count(engine::LogLevel::Warning, m.logged), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DotMismatches,
    ::testing::Values(DotMismatch{2, -1, TabViewScroll::kDotsMismatch},
                      DotMismatch{3, 1, "Page selection icon at position 1 is missing Image component"}),
    [](const auto& info) { return info.index == 0 ? std::string("TooFewDots") : std::string("DotWithoutImage"); });

TEST_F(TabView, WithTwoDotsForThreePagesNoDotChanges) {
  make({.pages = 3, .dots = 2});
  EXPECT_EQ(h_.node("Canvas/Dots/Dot 0").get_component<engine::ui::Image>()->sprite, nullptr);
}

}  // namespace
