// The player search page against the real back end: the three-character hint, one search in
// flight with the replaced one ending silently, nobody found, clearing, and rows with avatars.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/images/RemoteImage.h"
#include "engine/ui/input_field.h"
#include "tests/menu_profiles/profile_fixture.h"

namespace profiles_test {
namespace {

// Each test types into the search box and reads the result back from the scene: the hint or
// outcome from the page's status, the players from the list's children and the traffic from the
// request counter.
class Search : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    page().Load();
    h_.step_seconds(1);
  }
  UsersSearchingController& page() { return at<UsersSearchingController>(kSearch); }
  int searches() { return requests("GET", "/user_management/search_in_users/"); }
  void type(const std::string& text) {
    h_.tap(kSearch + "/SearchBar/Input");
    h_.type(text);
  }
  // Collects the names on show from the scene itself. A row marked for destruction can still be a
  // child of the list, so it is skipped; counting it would mix the previous answer's rows with the
  // new ones.
  std::vector<std::string> rows() {
    std::vector<std::string> names;
    engine::Node& list = h_.node(kSearch + "/List/Content");
    for (int i = 0; i < list.child_count(); ++i)
      if (!list.child(i).is_destroying()) names.push_back(h_.text(list.child(i).path() + "/username"));
    return names;
  }
  bool listShown() { return shown(kSearch + "/List/Content"); }
};

TEST_F(Search, FewerThanThreeCharactersShowTheHintAndSendNothing) {
  // The requests are compared with a count taken first, so searches sent earlier do not matter.
  const int before = searches();
  type("ab");
  // Thirty frames leave room for a request that is sent late, which would then show up in the
  // count.
  settle(30);
  EXPECT_EQ(page().Status(), "حداقل سه کاراکتر وارد کنيد");
  EXPECT_FALSE(listShown());
  EXPECT_EQ(searches(), before);
  EXPECT_TRUE(shown(kSearch + "/SearchBar/Clear"));
}

TEST_F(Search, TypingOnReplacesTheSearchInFlightAndOnlyTheLastTextsPlayersShow) {
  // Two players match "abc" alone and one matches "abcd" as well if case is ignored. An answer to
  // "abc" that slipped through would therefore bring more than the single row expected below.
  servers().admin({"crowd", "--count", "2", "--score", "10", "--name", "abcx"});
  servers().admin({"crowd", "--count", "1", "--score", "10", "--name", "ABCDy", "--level", "9", "--avatar",
                   "/media/avatars/avatar_5.png"});
  type("abc");
  EXPECT_EQ(page().Status(), "در حال جستجو...");
  h_.type("d");  // the next frame: the search for "abc" has had no answer yet
  // Keeps the largest number of rows seen in the sampled frames. Looking at the final list alone
  // would miss the replaced search's rows if they flashed up and were then overwritten.
  std::size_t mostRows = 0;
  ASSERT_TRUE(run_until([&] {
    mostRows = std::max(mostRows, listShown() ? rows().size() : 0);
    return listShown() && !rows().empty();
  }));
  // Goes on running after the first row appears, so a late answer to "abc" still has time to do
  // harm before the rows are checked.
  settle(40);
  mostRows = std::max(mostRows, rows().size());
  EXPECT_EQ(rows(), std::vector<std::string>{"ABCDy1"});
  EXPECT_EQ(mostRows, 1u) << "the answer for \"abc\" was never shown";
  EXPECT_FALSE(log_.contains("players for \"abc\"")) << "the replaced search ended without results";
  EXPECT_TRUE(log_.contains("1 players for \"abcd\""));
  EXPECT_EQ(page().Status(), "");
  EXPECT_TRUE(shown(kSearch));
  const std::string row = h_.node(kSearch + "/List/Content").child(0).path();
  EXPECT_EQ(h_.text(row + "/Level/txt_level"), "9");
  auto* picture = h_.node(row + "/Avatar/Picture").get_component<client::RemoteImage>();
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture->url.find("/media/avatars/avatar_5.png"), std::string::npos) << picture->url;
}

TEST_F(Search, NobodyFoundSaysSoAndClearingStartsOver) {
  type("zzqxw");
  ASSERT_TRUE(run_until([&] { return page().Status() == "بازیکنی با این نام وجود نداره"; }));
  EXPECT_FALSE(listShown());
  h_.tap(kSearch + "/SearchBar/Clear");
  settle(5);
  EXPECT_EQ(at<engine::ui::InputField>(kSearch + "/SearchBar/Input").text(), "");
  EXPECT_EQ(page().Status(), "حداقل سه کاراکتر وارد کنيد");
  EXPECT_FALSE(shown(kSearch + "/SearchBar/Clear"));
}

TEST_F(Search, AFailedSearchClosesThePage) {
  // The token is spoiled after the page has loaded, so it is the search that is refused and not
  // the opening of the page.
  DataManager::gameData().user.token = "not-a-session";  // the back end refuses it
  type("abc");
  ASSERT_TRUE(run_until([&] { return !shown(kSearch); }));
  EXPECT_EQ(page().Status(), "");
}

}  // namespace
}  // namespace profiles_test
