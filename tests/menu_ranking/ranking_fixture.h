/*
 * Builds a known league in the real back end and drives the ranking page through the same taps a
 * player makes. Players and past winners are written to a JSON file, which the operator's command
 * loads before the test opens the menu. The page is then opened from the home shortcut, and the
 * helpers wait on the count of board requests, followed by some frames for drawing, before a test
 * reads rows and cells. Profile openings are caught by a recorder in place of the real opener, so
 * a test can check who was opened and from where. Set-up has to come before the menu is loaded,
 * and tear-down takes the recorder out again.
 */
#pragma once
// The real menu over the real back end with a league of players the test writes: the ranking page
// opened as a player opens it, from the home page's shortcut.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "backend/session/DataManager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "menu/ranking/ProfileOpener.h"
#include "menu/ranking/RankingController.h"
#include "menu/ranking/RankingScroller.h"
#include "menu/ranking/UserRankingCellView.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_menu/home_fixture.h"

namespace ranking_test {

using Controllers::Scrollers::Ranking::HeaderData;
using Controllers::Scrollers::Ranking::RankingScroller;
using Controllers::Scrollers::Ranking::UserData;
using Controllers::Scrollers::Ranking::UserRankingCellView;
using Kavlo::Controllers::RankingController;
using Project::Common::Controllers::DataManager;

inline const std::string kPage = "Menu/Pages/Ranking";
inline const std::string kShortcut = "Menu/Pages/Home/Content/Shortcuts/Ranking";

struct Player {
  std::string name;
  double score = 0, weekly = 0;
};
struct Winner {
  std::string name;
  double score = 0;
  int coin = 0;
};

// A players file for the operator's seed-players command.
inline std::string PlayersFile(const std::vector<Player>& players, const std::vector<std::vector<Winner>>& weeks,
                               const std::string& name) {
  // The file carries the name its caller gives, which for seed() is the suite's, so suites do not
  // overwrite each other's league. Names go into the JSON unescaped and must not contain quotes or
  // backslashes.
  const auto path = test_support::own_temp_dir("ranking-players") / (name + ".json");
  std::ofstream out(path);
  out << R"({"players": [)";
  // The pictures cycle through twelve files: index 0 gets avatar_1, index 11 gets avatar_12 and
  // index 12 starts again at avatar_1.
  for (std::size_t i = 0; i < players.size(); ++i) {
    const auto& p = players[i];
    out << (i ? "," : "") << R"({"username": ")" << p.name << R"(", "avatar": "/media/avatars/avatar_)" << (i % 12 + 1)
        << R"(.png", "avatar_items": {"brain": 501, "eye": 507, "mouth": 523}, "color": "4FC3F7", "level": 9, "score": )"
        << p.score << R"(, "weekly_score": )" << p.weekly << "}";
  }
  out << R"(], "past_weeks": [)";
  // The position in the list is the age of the week: weeks[0] is written as one week ago, weeks[1]
  // as two.
  for (std::size_t w = 0; w < weeks.size(); ++w) {
    out << (w ? "," : "") << R"({"weeks_ago": )" << w + 1 << R"(, "winners": [)";
    for (std::size_t i = 0; i < weeks[w].size(); ++i)
      out << (i ? "," : "") << R"({"username": ")" << weeks[w][i].name << R"(", "score": )" << weeks[w][i].score
          << R"(, "coin": )" << weeks[w][i].coin << "}";
    out << "]}";
  }
  out << "]}";
  return path.string();
}

class RankingTest : public home_test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    server_player(3, 100);  // the shortcut shows from level 3
    Kavlo::Controllers::UseRankingProfileOpener(
        [this](std::int32_t id, const std::string& from) { profiles.emplace_back(id, from); });
    // The index is static and outlives a test, so a row found by an earlier test would otherwise
    // look like this one's.
    RankingController::userRankIndex = -1;
    // The phone's clock is the back end's, so the league's end is days away.
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    h_.wall_clock().set(now.count());
  }
  // The recorder holds a pointer to this fixture, so it is removed before the fixture goes away.
  void TearDown() override {
    Kavlo::Controllers::UseRankingProfileOpener({});
    HomeTest::TearDown();
  }

  // Seeds the league once per suite (the servers are the suite's).
  void seed(const std::vector<Player>& players, const std::vector<std::vector<Winner>>& weeks = {}) {
    servers().admin({"seed-players", "--file", PlayersFile(players, weeks, ::testing::UnitTest::GetInstance()->current_test_suite()->name())});
  }
  // The fractions are cut off before the command is built, so 4500.9 is stored as 4500.
  void set_scores(double score, double weekly) {
    servers().admin({"player", "--id", std::to_string(guest.id), "--score", std::to_string(static_cast<long long>(score)),
                     "--weekly-score", std::to_string(static_cast<long long>(weekly))});
  }
  int board_requests() { return requests("GET", "/user_management/ranking_list/"); }

  // Opens the page from the home page's shortcut and waits for its boards.
  void open_page() {
    // The count is taken before the tap, or a quick request could be missed and the wait would run
    // out. A failed wait ends this helper but not the test that called it.
    const int before = board_requests();
    h_.tap(kShortcut);
    ASSERT_TRUE(run_until([&] { return board_requests() >= before + 2; }));  // on showing, and once more at start
    settle(40);
  }
  // Waits for one more board request than before the tap, then gives the answer thirty frames to
  // arrive and be laid out.
  void tap_tab(const std::string& tab) {
    const int before = board_requests();
    h_.tap(kPage + "/Tabs/" + tab);
    ASSERT_TRUE(run_until([&] { return board_requests() > before; }));
    settle(30);
  }

  RankingController& page() { return component<RankingController>(kPage); }
  RankingScroller& scroller() { return component<RankingScroller>(kPage + "/List"); }
  template <class T>
  T& component(const std::string& path) {
    // A missing component throws with its path, which fails the test with a readable reason
    // instead of a null dereference.
    T* c = h_.node(path).get_component<T>();
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }
  // The scroller's rows mix players with a header, so the index counts the header too. An index
  // past the end throws, and so does the header's own index.
  const UserData& row(int index) {
    const auto* user = dynamic_cast<const UserData*>(scroller().Rows().at(static_cast<std::size_t>(index)).get());
    if (!user) throw std::runtime_error("row " + std::to_string(index) + " is not a player");
    return *user;
  }
  // Null when the list gives no cell for that index or when the cell there is not a player's, so
  // callers check the result first.
  UserRankingCellView* cell(int index) {
    auto* list = page().scrRankingList;
    return list ? dynamic_cast<UserRankingCellView*>(list->cell_view_at(index)) : nullptr;
  }
  // Taps the middle of the node's bounds on screen: a node at x 100 that is 40 wide is tapped at x
  // 120. The node has to be in view for the tap to land on it.
  void tap_node(engine::Node& node) {
    const engine::render::RectF r = node.get_component<engine::ui::RectTransform>()->screen_bounds();
    h_.tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  std::string text_of(engine::ui::Text* text) { return text ? text->text() : "(none)"; }
  static std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, so each byte is made unsigned
    // first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  // The profiles asked for, in the order of the taps, each with the player's id and the name of
  // the place it was opened from.
  std::vector<std::pair<std::int32_t, std::string>> profiles;
};

}  // namespace ranking_test
