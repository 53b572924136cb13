// The profile dialog against the real back end: who it is for, the rank's medal or box, the
// counters and rings, the edit button on the player's own profile, medals and the close reset.
#include <gtest/gtest.h>

#include <cmath>

#include "app/images/RemoteImage.h"
#include "engine/ui/graphic.h"
#include "menu/medals/MedalController.h"
#include "tests/menu_profiles/profile_fixture.h"

namespace profiles_test {
namespace {

// Opens profiles of players freshly signed up on the real back end and checks what the dialog
// makes of the answer. The operator command writes a player's record first; then open() asks for
// the profile and waits until counters and rings have finished, while begin_opening() returns as
// the answer appears, for tests that watch the movement. One dialog serves every profile, so some
// tests close it and open another player to see that nothing is left over. The back end also keeps
// players from earlier tests, which is why scores are picked to outrank them.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

TEST_F(ProfileTest, TheAvatarWornShowsAndAPlayerWithoutOneShowsThePlaceholderNotThePlayerBefore) {
  const auto dressed = other_player();
  wear_avatar(dressed, 402);
  open(dressed.id);
  const std::string picture = kFrame + "/Top/Avatar/Picture";
  ASSERT_TRUE(shown(picture));
  auto* image = h_.node(picture).get_component<client::RemoteImage>();
  ASSERT_NE(image, nullptr);
  // Only the path is compared, because the address in front of it belongs to the running server.
  EXPECT_NE(image->url.find("/media/avatars/avatar_2.png"), std::string::npos) << image->url;
  ASSERT_TRUE(run_until([&] { return image->loaded() || !image->error().empty(); }));
  EXPECT_TRUE(image->loaded()) << image->error();

  profile().OnCloseDialog();
  settle(10);
  // This second player wears nothing, so a picture shown now could only be the one left from the
  // first.
  open(other_player().id);
  EXPECT_FALSE(shown(picture));
  EXPECT_TRUE(shown(kFrame + "/Top/Avatar/Placeholder"));
}

TEST_F(ProfileTest, UserIdZeroIsARivalNotYetKnown_AToastAndNoRequest) {
  // The count is compared with its own earlier value, so requests made before this point do not
  // matter.
  const int before = requests("GET", "/user_management/profile/");
  profile().OpenProfileDialog(0, "FromRankingList");
  settle(30);
  EXPECT_TRUE(log_.contains("Toast (3.5 s): حریفت هنوز مشخص نیست."));
  EXPECT_EQ(requests("GET", "/user_management/profile/"), before);
  EXPECT_FALSE(shown(kDialog));
}

TEST_F(ProfileTest, AnotherPlayersProfileShowsTheirRecordCountedUpAndStackedRings) {
  const auto other = other_player();
  record(other.id, {"--score", "3000000", "--wins", "6", "--losses", "3", "--draws", "1"});
  begin_opening(other.id, "ChallengePage");
  h_.step_frames(3);
  ASSERT_TRUE(shown(kDialog));
  EXPECT_EQ(text(kFrame + "/Name"), *other.username);
  EXPECT_EQ(text(kFrame + "/Stats/Score/Value"), "3000000");  // never "3e+06"
  EXPECT_EQ(text(kFrame + "/Stats/Level/Value"), "1");
  // Part-way: counters below their values, the second and third rings still waiting.
  const int totalMidway = std::stoi(text(kFrame + "/Games/Rings/Total"));
  // The total climbs to 6 + 3 + 1 = 10, so a lower number shows that it is still counting.
  EXPECT_LT(totalMidway, 10);
  h_.step_seconds(2.5);
  EXPECT_EQ(text(kFrame + "/Games/Rings/Total"), "10");
  EXPECT_EQ(text(kFrame + "/Games/Wins/Value"), "6");
  EXPECT_EQ(text(kFrame + "/Games/Losses/Value"), "3");
  EXPECT_EQ(text(kFrame + "/Games/Draws/Value"), "1");
  auto fill = [&](const char* ring) { return at<engine::ui::Image>(kFrame + "/Games/Rings/" + ring).fill_amount; };
  // Each ring also covers the share of those before it: wins 6/10, draws (6 + 1)/10, losses (6 + 1
  // + 3)/10. Drawn over one another they look like one ring in three parts.
  EXPECT_NEAR(fill("Wins"), 0.6f, 1e-4);
  EXPECT_NEAR(fill("Draws"), 0.7f, 1e-4);
  EXPECT_NEAR(fill("Losses"), 1.0f, 1e-4);
  EXPECT_FALSE(shown(kFrame + "/Top/Edit"));
  const auto designs = analytics.sink->of("game", "design");
  ASSERT_FALSE(designs.empty());
  // The place the profile was opened from becomes the last part of the event's name.
  EXPECT_EQ(designs.back().text("event_id"), "GuiClick:UserAvatar:ChallengePage");
}

TEST_F(ProfileTest, TheRingsStartOneAfterAnotherAndEaseOut) {
  const auto other = other_player();
  // There are no draws, yet the draws ring still fills to 0.5, since it includes the wins; that is
  // what lets the check further down expect it above 0.
  record(other.id, {"--wins", "1", "--losses", "1"});
  begin_opening(other.id);
  auto fill = [&](const char* ring) { return at<engine::ui::Image>(kFrame + "/Games/Rings/" + ring).fill_amount; };
  h_.step_seconds(0.25);  // the first ring has begun; the others wait 0.3 s and 0.6 s
  EXPECT_GT(fill("Wins"), 0.f);
  EXPECT_EQ(fill("Draws"), 0.f);
  EXPECT_EQ(fill("Losses"), 0.f);
  // Now 0.45 s in: past the 0.3 s wait of the draws, short of the 0.6 s wait of the losses.
  h_.step_seconds(0.2);
  EXPECT_GT(fill("Draws"), 0.f);
  EXPECT_EQ(fill("Losses"), 0.f);
  // A quartic ease-out is well past the middle at a quarter of the time.
  h_.step_seconds(0.6);
  // At 1.05 s this ring has run for 0.45 s. At a quarter of its time a quartic ease-out stands at
  // 1 - 0.75^4, about 0.68, where an even pace would give only 0.25.
  EXPECT_GT(fill("Losses"), 0.5f);
}

struct RankCase {
  int above;  // players with a higher score
  bool box;
  const char* sprite;
  bool grey;
};

class ProfileRank : public ProfileTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(ProfileRank, ShowsTheRankBoxAbove1000AndAMedalOtherwise) {
  const RankCase c = GetParam();
  const auto other = other_player();
  // The suite's back end keeps the players of earlier cases: each case climbs above all of them,
  // then a crowd just above puts the player at the rank.
  static int round = 0;
  // The first case scores 900000010 with its crowd at 900000011; the next scores 900000020 and
  // passes both. The step of 10 must stay larger than the 1 added for the crowd.
  const long long score = 900000000LL + 10 * ++round;
  record(other.id, {"--score", std::to_string(score)});
  if (c.above > 0) servers().admin({"crowd", "--count", std::to_string(c.above), "--score", std::to_string(score + 1)});
  open(other.id);
  const std::string rank = std::to_string(c.above + 1);
  EXPECT_EQ(shown(kFrame + "/Stats/Rank/RankBox"), c.box);
  EXPECT_EQ(shown(kFrame + "/Stats/Rank/Medal"), !c.box);
  // With the box shown the medal is hidden and the case names no sprite, so the medal checks below
  // do not apply.
  if (c.box) {
    EXPECT_EQ(text(kFrame + "/Stats/Rank/RankBox/Value"), rank);
    return;
  }
  EXPECT_EQ(text(kFrame + "/Stats/Rank/Medal/Number"), rank);
  EXPECT_EQ(at<engine::ui::Image>(kFrame + "/Stats/Rank/Medal").sprite,
            engine::Resources::instance().load<engine::ui::Sprite>(std::string("UI/Medals/") + c.sprite));
  EXPECT_EQ(at<engine::ui::Text>(kFrame + "/Stats/Rank/Medal/Number").color,
            c.grey ? PersonalPageController::RankTextOnLightMedal : engine::Color::white());
}

// The first two cases sit on either side of the limit: 1000 players above make rank 1001, which
// gets the box, and 999 make rank 1000, which still gets a medal.
INSTANTIATE_TEST_SUITE_P(Ranks, ProfileRank,
                         ::testing::Values(RankCase{1000, true, "", false}, RankCase{999, false, "wood", false},
                                           RankCase{1, false, "silver", true}, RankCase{2, false, "bronze", false}),
                         [](const ::testing::TestParamInfo<RankCase>& info) {
                           // GoogleTest needs a distinct name of letters and digits for each case,
                           // here Rank1001, Rank1000, Rank2 and Rank3.
                           return "Rank" + std::to_string(info.param.above + 1);
                         });

TEST_F(ProfileTest, TheOwnProfileOffersTheEditButtonWhateverTheCaseOfTheName) {
  // Only the client's copy of the name changes. The back end still answers with the original
  // spelling, so an exact comparison would not recognise the player.
  DataManager::gameData().user.username = Upper(*guest.username);
  open(guest.id);
  ASSERT_TRUE(shown(kFrame + "/Top/Edit"));
  // Editing opens the account page and closes the profile.
  h_.tap(kFrame + "/Top/Edit");
  h_.step_seconds(1);
  EXPECT_TRUE(shown("Menu/Profile"));
  EXPECT_FALSE(shown(kDialog));
  EXPECT_EQ(text(kFrame + "/Name"), "_____");
}

TEST_F(ProfileTest, APlayerWithNoGamesShowsZerosAndEmptyRings) {
  const auto other = other_player();
  open(other.id);
  for (const char* counter : {"/Games/Rings/Total", "/Games/Wins/Value", "/Games/Losses/Value", "/Games/Draws/Value"})
    EXPECT_EQ(text(kFrame + counter), "0") << counter;
  for (const char* ring : {"Wins", "Draws", "Losses"}) {
    const float fill = at<engine::ui::Image>(kFrame + "/Games/Rings/" + ring).fill_amount;
    // With no games a share would be 0/0, which is not a number; checking that apart makes such a
    // failure plain to read.
    EXPECT_FALSE(std::isnan(fill)) << ring;
    EXPECT_EQ(fill, 0.f) << ring;
  }
  for (float share : profile().GameInfos) EXPECT_EQ(share, 0.f);
}

TEST_F(ProfileTest, NoMedalsShowOnlyThePlaceholder) {
  const auto other = other_player();
  open(other.id);
  engine::Node& medals = h_.node(kFrame + "/Medals/Scroll/Content");
  settle(2);
  EXPECT_EQ(medals.child_count(), 1);
  EXPECT_TRUE(shown(kFrame + "/Medals/Scroll/Content/Placeholder"));
}

TEST_F(ProfileTest, WeeklyPodiumMedalsShowWithTheirWinsAndReplaceThoseOfTheProfileBefore) {
  const auto champion = other_player();
  // Each week needs its own score before it is closed.
  for (int week = 0; week < 2; ++week) {  // first in two weeks: the gold medal, won twice
    record(champion.id, {"--score", "800000000"});
    servers().admin({"close-week"});
  }
  open(champion.id);
  engine::Node& medals = h_.node(kFrame + "/Medals/Scroll/Content");
  // Two wins of the same medal make one medal, so the children are the hidden placeholder and that
  // one. The assertion also guards child(1) below.
  ASSERT_EQ(medals.child_count(), 2);
  EXPECT_FALSE(medals.child(0).active_self());
  auto& medal = *medals.child(1).get_component<::Controllers::MedalController>();
  EXPECT_TRUE(medal.count->active_self());
  EXPECT_EQ(medal.count->child(0).get_component<engine::ui::Text>()->text(), "1");  // won twice

  // The content node outlives closing and opening, so the reference to it stays usable; only its
  // children change.
  profile().OnCloseDialog();
  settle(10);
  const auto newcomer = other_player();
  open(newcomer.id);
  settle(2);
  EXPECT_EQ(medals.child_count(), 1);
  EXPECT_TRUE(medals.child(0).active_self());
}

TEST_F(ProfileTest, ClosingResetsTheTextsAndStopsTheRings) {
  const auto other = other_player();
  record(other.id, {"--wins", "2", "--losses", "2"});
  begin_opening(other.id);
  h_.step_frames(3);
  h_.tap(kFrame + "/Top/Close");
  // Read while the ring is on its way to 2/4 = 0.5. Had the movement gone on, the second that
  // follows would have changed it.
  const float stopped = at<engine::ui::Image>(kFrame + "/Games/Rings/Wins").fill_amount;
  h_.step_seconds(1);
  EXPECT_FALSE(shown(kDialog));
  // begin_opening() takes any other name as the sign of an answer, so a name left here would end
  // the next wait too early, on old data.
  EXPECT_EQ(text(kFrame + "/Name"), "_____");
  for (const char* value : {"/Stats/Level/Value", "/Stats/Score/Value", "/Stats/Rank/RankBox/Value"})
    EXPECT_EQ(text(kFrame + value), "-") << value;
  EXPECT_EQ(at<engine::ui::Image>(kFrame + "/Games/Rings/Wins").fill_amount, stopped);
}

TEST_F(ProfileTest, AnUnknownPlayerClosesTheDialogWithTheConnectionNotice) {
  // The name never changes here; the wait inside ends because the request was sent and the dialog
  // has closed again.
  open(987654321);
  EXPECT_FALSE(shown(kDialog));
  EXPECT_TRUE(log_.contains("Retrofit Error:"));
}

TEST_F(ProfileTest, TheCupExplainsTheScoreForFourSeconds) {
  const auto other = other_player();
  open(other.id);
  engine::Node& frame = h_.node(kFrame);
  // The tip is added last, so its index equals the count before the tap.
  const int before = frame.child_count();
  h_.tap(kFrame + "/Stats/Score/Cup");
  settle(3);
  ASSERT_EQ(frame.child_count(), before + 1);
  EXPECT_NE(
      frame.child(before).child(0).child(0).get_component<engine::ui::Text>()->text().find("مجموع سکه های برنده شده"),
      std::string::npos);
  h_.step_seconds(3.5);
  EXPECT_EQ(frame.child_count(), before + 1) << "still there before 4 s";
  // Together with the step before, this makes 5 s, past the tip's 4 s.
  h_.step_seconds(1.5);
  settle(3);
  EXPECT_EQ(frame.child_count(), before);
}

}  // namespace
}  // namespace profiles_test
