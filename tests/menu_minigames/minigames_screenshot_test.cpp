// Pictures of the mini-games page as a level-5 player reaches it on the real back end: sections
// with unlocked and locked cards, the difficulty choice and the lock dialog, each checked for
// the part that must show (see tests/support/screenshots.h).
#include <filesystem>
#include <string>

#include "tests/menu_minigames/minigames_fixture.h"
#include "tests/support/screenshots.h"

namespace minigames_test {
namespace {

class MiniGamesScreenshots : public MiniGamesPage {
 protected:
  void SetUp() override {
    MiniGamesPage::SetUp();
    folder_ = test_support::screenshot_folder("menu_minigames");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("minigames_" + name + ".png")); }
  engine::Color at(engine::Vec2 p) { return test_support::pixel_at(h_, p); }

  std::filesystem::path folder_;
};

TEST_F(MiniGamesScreenshots, TheListWithSectionsAndLockedCards) {
  open_page(5, 250);
  h_.step_seconds(1);
  save("list");
  // An unlocked card shows its own blue; the locked one is dimmed and carries its badge.
  const engine::Color open = at(h_.centre(card(1)) + engine::Vec2{0, 150});
  EXPECT_GT(open.b, open.r + 0.2f);
  EXPECT_TRUE(shown(card(3) + "/Card/Lock/Badge"));
  EXPECT_EQ(h_.text(card(3) + "/Card/Lock/Badge/Level"), "6");

  // Further down: the visual section, both of its kinds locked at level 5.
  h_.drag({540, 1500}, {540, 500}, 12);
  h_.step_seconds(1);
  save("list_scrolled");
  EXPECT_TRUE(shown(card(6) + "/Card/Lock"));
}

TEST_F(MiniGamesScreenshots, TheDifficultyChoiceOverACard) {
  open_page(5, 250);
  h_.tap(card(2));
  h_.step_seconds(1);
  save("difficulty");
  const engine::Color bubble = at(h_.centre(kTooltip + "/Bubble/Prompt") + engine::Vec2{-270, 0});  // beside the text
  EXPECT_LT(test_support::brightness(bubble), 0.35f);                                               // the dark bubble
  const engine::Color easy = at(h_.centre(kTooltip + "/Bubble/Easy") + engine::Vec2{60, 40});
  EXPECT_GT(easy.g, easy.r);  // the green button
}

TEST_F(MiniGamesScreenshots, TheLockDialog) {
  open_page(1, 250);
  open_lock_dialog(2);
  h_.step_seconds(1);
  save("lock_dialog");
  EXPECT_GT(test_support::brightness(at(h_.centre(kLock + "/Frame/Caption"))), 0.85f);  // the white card
  const engine::Color play = at(h_.centre(kLock + "/Frame/Play") + engine::Vec2{-150, 0});
  EXPECT_GT(play.g, play.b);
}

TEST_F(MiniGamesScreenshots, TheHomeEntryBesideThePlayButton) {
  server_player(5, 250);
  load_menu();
  h_.step_seconds(1);
  save("home_entry");
  const engine::Color entry = at(h_.centre(kContent + "MiniGames") + engine::Vec2{-60, 0});  // beside the icon
  EXPECT_GT(entry.b, entry.g);                                                               // the purple tile
}

}  // namespace
}  // namespace minigames_test
