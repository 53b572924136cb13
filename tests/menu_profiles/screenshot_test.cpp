// Pictures of a profile with its medals and of the search page with players found (see
// tests/support/screenshots.h), each checked for the part that must show.
#include <gtest/gtest.h>

#include "app/images/RemoteImage.h"
#include "tests/menu_profiles/profile_fixture.h"
#include "tests/support/screenshots.h"

namespace profiles_test {
namespace {

class ProfileScreenshots : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    folder_ = test_support::screenshot_folder("menu_profiles");
  }
  void save(const std::string& name) { h_.screenshot(folder_ / ("profiles_" + name + ".png")); }
  engine::Color of(const std::string& path) { return test_support::pixel_at(h_, h_.centre(path)); }
  // Waits until every picture by address under `path` has arrived (or failed).
  void wait_for_pictures(const std::string& path) {
    ASSERT_TRUE(run_until([&] {
      bool done = true;
      std::function<void(engine::Node&)> visit = [&](engine::Node& n) {
        if (auto* p = n.get_component<client::RemoteImage>(); p && !p->loaded() && p->error().empty()) done = false;
        for (int i = 0; i < n.child_count(); ++i) visit(n.child(i));
      };
      visit(h_.node(path));
      return done;
    }));
    h_.step_seconds(1);
  }
  std::filesystem::path folder_;
};

TEST_F(ProfileScreenshots, AProfileWithItsMedals) {
  const auto champion = other_player();
  wear_avatar(champion, 402);
  // Gold twice, then silver and bronze behind players who scored more that week.
  for (int above : {0, 0, 1, 2}) {
    if (above) servers().admin({"crowd", "--count", std::to_string(above), "--score", "900000000"});
    record(champion.id, {"--score", "250000"});
    servers().admin({"close-week"});
  }
  // Challenges of two mini-game kinds won: five times (the top level and 2 more) and once.
  record(champion.id, {"--wins", "14", "--losses", "6", "--draws", "3", "--challenge-first", "2", "--challenge-first",
                       "2", "--challenge-first", "2", "--challenge-first", "2", "--challenge-first", "2",
                       "--challenge-first", "3"});
  open(champion.id);
  wait_for_pictures(kFrame);
  save("profile");
  EXPECT_EQ(h_.node(kFrame + "/Medals/Scroll/Content").child_count(), 6);  // the placeholder and five medals
  EXPECT_GT(of(kFrame + "/Top/Bubble").b, 0.6f);                           // the purple header
  const engine::Color wins = test_support::pixel_at(h_, h_.centre(kFrame + "/Games/Rings") + engine::Vec2{0, -146});
  EXPECT_GT(wins.g, wins.r);  // the green ring of wins at twelve o'clock
}

TEST_F(ProfileScreenshots, TheSearchPageWithPlayersFound) {
  servers().admin({"crowd", "--count", "5", "--score", "10", "--name", "نقاش", "--level", "12", "--avatar",
                   "/media/avatars/avatar_3.png", "--avatar", "/media/avatars/avatar_7.png", "--avatar",
                   "/media/avatars/avatar_5.png"});
  at<UsersSearchingController>(kSearch).Load();
  h_.step_seconds(1);
  h_.tap(kSearch + "/SearchBar/Input");
  h_.type("نقاش");
  ASSERT_TRUE(run_until([&] { return shown(kSearch + "/List/Content"); }));
  wait_for_pictures(kSearch + "/List/Content");
  save("search");
  EXPECT_EQ(h_.node(kSearch + "/List/Content").child_count(), 5);
  EXPECT_GT(test_support::brightness(of(kSearch + "/SearchBar")), 0.9f);  // the white search pill
}

}  // namespace
}  // namespace profiles_test
