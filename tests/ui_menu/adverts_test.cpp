// The advert gateway on the real menu scene, the desktop's advert network and analytics:
// the rewarded flow from the player's taps, the banner's level rule, the native advert.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/helpers/PlatformServices.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "menu/adverts/ADController.h"
#include "platform/adverts/emulated_advert_network.h"
#include "platform/analytics/analytics_event.h"
#include "tests/support/screenshots.h"
#include "tests/ui_menu/menu_fixture.h"
#include "tests/ui_menu/recorded_analytics.h"
#include "ui/navigation/LoadingController.h"

namespace menu_test {
namespace {

using Kavlo::Controllers::ADController;
using Kavlo::Helpers::PlatformServices;
using MorvaneEssentials::LoadingController;

// Runs the advert gateway on the loaded menu scene against an emulated network whose load time is
// fixed, so a test can stand just before or after a load by stepping time. start() installs the
// network, sets the player's level and loads the menu; pass() then moves the frames and the wall
// clock together. What happened is read back from the scene's nodes, from the recorded analytics
// in sink_ and, for banners, from the network's own request list. The banner and the network are
// shared static state, so they are reset between tests and between rounds of a loop.
class Adverts : public MenuTest {
 protected:
  static constexpr const char* kAlert = "NavigationManager - main/Dialogs/MessageDialog/MessageController/Dialog";
  static constexpr const char* kVideo = "Ads/RewardedVideo";

  void TearDown() override {
    // The banner and the network outlive the fixture object. They are dropped before the base
    // class takes the menu down, so the next test starts without a loaded banner.
    ADController::_bannerAd.reset();
    PlatformServices::UseAdverts(nullptr);
    MarkGameInformationLoaded(false);
    MenuTest::TearDown();
  }

  // A signed-in player back in the menu within the run: the home page asks for the banner.
  static void sign_in() {
    // Call this before start(): the home page asks for the banner while the menu loads, so signing
    // in later would miss that moment.
    DataManager::gameData().user.token = "a-session";
    MarkGameInformationLoaded();
  }
  std::vector<std::string> banner_requests() {
    std::vector<std::string> out;
    for (const auto& r : PlatformServices::DesktopAdverts()->requests())
      if (r.kind == platform::adverts::AdvertRequest::Kind::Banner) out.push_back(r.placement_id);
    return out;
  }

  // The menu with a network whose loads take 0.8 s and fail at `failure_chance`.
  void start(double failure_chance = 0, int level = 5) {
    platform::adverts::EmulationOptions options;
    // Equal bounds fix the load time whatever the seed draws, so pass(1) gets beyond a load and a
    // check right after start() comes before it ends.
    options.min_load_seconds = options.max_load_seconds = 0.8;  // longer than the menu's entry
    options.failure_chance = failure_chance;
    // The countdown checks rest on this length: after 5 s the video shows 10, after 15.2 s it is
    // over.
    options.video_seconds = 15;
    options.seed = 3;
    // The network and the level below must be in place before load_menu(), because the menu
    // prepares its adverts as it starts.
    PlatformServices::UseAdverts(
        std::make_unique<platform::adverts::EmulatedAdvertNetwork>(PlatformServices::SteadyNow, options));
    DataManager::gameData().user.level = level;
    load_menu();
  }
  // The callback keeps a reference to `rewards`, so the counter must outlive the video. The two
  // frames let the video or the refusal reach the scene before the caller looks.
  void watch_coin_video(int& rewards) {
    ADController::ShowRewardedAd(ADController::VideoForCoinPlacement, ADController::VideoForCoin,
                                 [&rewards](ADController*, const platform::adverts::RewardRecord&) { ++rewards; });
    h_.step_frames(2);
  }
  // Placements of the advert events of `action`, the main menu's banner apart (the menu asks
  // for it as it starts).
  std::vector<std::string> ads(std::string_view action) {
    std::vector<std::string> placements;
    for (const auto& r : sink_->of("game", "ad"))
      if (r.text("action") == action && r.text("placement") != ADController::MainMenuBottom)
        placements.push_back(*r.text("placement"));
    return placements;
  }
  std::size_t banner_events(std::string_view action) {
    std::size_t n = 0;
    // The comparison yields 0 or 1, so an event adds to the count when both its action and its
    // placement match.
    for (const auto& r : sink_->of("game", "ad"))
      n += r.text("action") == action && r.text("placement") == ADController::MainMenuBottom;
    return n;
  }
  std::vector<std::string> tokens() {
    std::vector<std::string> out;
    for (const auto& r : sink_->of("attribution", "event")) out.push_back(*r.text("token"));
    return out;
  }
  // Time as the phone lives it: frames, and the wall clock the analytics timers read.
  void pass(double seconds) {
    // The wall clock jumps by the whole span before the first frame runs, so a timer read during
    // these frames already includes all of it.
    h_.wall_clock().advance_seconds(seconds);
    h_.step_seconds(seconds);
  }
  bool exists(const std::string& path) { return engine::Engine::current()->scene_manager().find_node(path) != nullptr; }

  RecordedAnalytics analytics_;
  // Members are initialised in the order they are declared, so analytics_ has to stay above this
  // line.
  std::shared_ptr<platform::analytics::MemorySink> sink_ = analytics_.sink;
};

TEST_F(Adverts, BothVideosArePreparedAtStartAndReportedWhenLoaded) {
  start();
  pass(1);
  // Load events name the video by "Video: " and its network placement, while show and reward
  // events use the short name, as in "VideoForCoin".
  EXPECT_EQ(ads("loaded"), (std::vector<std::string>{std::string("Video: ") + std::string(ADController::VideoForCoinPlacement),
                                                     std::string("Video: ") + std::string(ADController::VideoForRechargePlacement)}));
  // The whole sequence is compared: the two pairs are grouped by token, not interleaved, and an
  // extra load would fail here too.
  EXPECT_EQ(tokens(), (std::vector<std::string>{"vq3rkd", "vq3rkd", "vl7mzp", "vl7mzp"}));
}

TEST_F(Adverts, AVideoNotReadyYetShowsTheNotReadyAlertAndNothingElse) {
  start();
  int rewards = 0;
  // No time has passed for the 0.8 s load, so the video is not ready. The second that follows lets
  // the load finish, which proves that the refused video does not open late.
  watch_coin_video(rewards);
  pass(1);
  EXPECT_EQ(h_.text(std::string(kAlert) + "/Top/title"), "آماده نیست");
  EXPECT_FALSE(exists(kVideo));
  EXPECT_FALSE(LoadingController::IsShowing());
  EXPECT_EQ(rewards, 0);
}

TEST_F(Adverts, AVideoWatchedToTheEndPaysOnceAndTheOverlaysGo) {
  start();
  pass(1);
  int rewards = 0;
  watch_coin_video(rewards);
  ASSERT_TRUE(shown(kVideo));
  EXPECT_TRUE(LoadingController::IsShowing());
  // Just over the 15 s of the video, so the countdown has given way to the tick before Close is
  // tapped.
  pass(15.2);
  EXPECT_EQ(h_.text(std::string(kVideo) + "/Countdown/Seconds"), "✓");
  h_.tap(std::string(kVideo) + "/Close");
  h_.step_frames(2);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(exists(kVideo));
  EXPECT_FALSE(LoadingController::IsShowing());
  EXPECT_EQ(ads("reward_received"), std::vector<std::string>{"VideoForCoin"});
  const auto shows = sink_->of("game", "ad");
  // Starting from false makes a missing show event fail the test as well as one that is too short.
  bool measured = false;
  for (const auto& r : shows)
    if (r.text("action") == "show" && r.text("placement") == ADController::VideoForCoin) measured = std::stoll(*r.text("duration_ms")) >= 15000;
  EXPECT_TRUE(measured);
  EXPECT_EQ(tokens().back(), "vr2hbx");
}

TEST_F(Adverts, AVideoClosedEarlyGrantsNothingAndSaysWhy) {
  start();
  pass(1);
  int rewards = 0;
  watch_coin_video(rewards);
  // 15 - 5 leaves 10 on the countdown, so Close comes well before the reward is earned.
  pass(5);
  EXPECT_EQ(h_.text(std::string(kVideo) + "/Countdown/Seconds"), "10");
  h_.tap(std::string(kVideo) + "/Close");
  pass(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(h_.text(std::string(kAlert) + "/Top/title"), "خطا");
  EXPECT_FALSE(LoadingController::IsShowing());
  EXPECT_TRUE(ads("reward_received").empty());
  const auto sent = tokens();
  // These two look through all the tokens sent, so the order does not matter: one must be there
  // and the other must not.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "vn5ctw"), sent.end());
  EXPECT_EQ(std::find(sent.begin(), sent.end(), "vr2hbx"), sent.end());
}

TEST_F(Adverts, AVideoErrorTakesTheLoadingOverlayAway) {
  start(/*failure_chance=*/1);
  // The test puts the overlay up itself while the loads are still running. With a failure chance
  // of 1 they fail at 0.8 s, and that error has to take it away.
  LoadingController::Show();
  pass(1);
  EXPECT_FALSE(LoadingController::IsShowing());
  EXPECT_EQ(ads("failed_show"), (std::vector<std::string>{"VideoForCoin", "VideoForCoin"}));
}

TEST_F(Adverts, APauseDuringAVideoIsNotCountedAsWatching) {
  start();
  pass(1);
  int rewards = 0;
  watch_coin_video(rewards);
  pass(4);
  engine::Engine::current()->application_paused.emit(true);
  pass(10);
  engine::Engine::current()->application_paused.emit(false);
  // Watched time is 4 + 12 = 16 s, enough for the reward. Counting the pause as well would give 26
  // s, which the bounds of 15000 and 17000 ms below rule out.
  pass(12);
  h_.tap(std::string(kVideo) + "/Close");
  h_.step_frames(2);
  for (const auto& r : sink_->of("game", "ad"))
    if (r.text("action") == "show" && r.text("placement") == ADController::VideoForCoin) {
      const long long ms = std::stoll(*r.text("duration_ms"));
      EXPECT_GT(ms, 15000);
      EXPECT_LT(ms, 17000);
    }
  EXPECT_EQ(rewards, 1);
}

TEST_F(Adverts, TheBannerNeedsLevelThree) {
  // 2 and 3 stand on either side of the limit; 0 and 12 are far from it.
  for (const int level : {0, 2, 3, 12}) {
    SCOPED_TRACE(level);
    // The static banner would carry over from the round before, and with it a load this round has
    // to make itself.
    ADController::_bannerAd.reset();
    start(0, level);
    // Nobody is signed in here, so the test asks for the banner itself.
    ADController::ShowBannerAd(ADController::MainMenuBottomPlacement);
    pass(1);
    const bool expected = level >= 3;
    EXPECT_EQ(shown("Ads/Banner"), expected);
    ADController::ShowBanner();  // again, as after a match
    h_.step_frames(1);
    EXPECT_EQ(shown("Ads/Banner"), expected);
    // One show comes when the load ends and one from the repeated ShowBanner(), which counts
    // although the banner is already visible. Below level 3 neither is reported.
    EXPECT_EQ(banner_events("show"), expected ? 2u : 0u);
    sink_->clear();
  }
}

TEST_F(Adverts, TheMenuAsksForTheBannerAsItStartsAndShowsItFromLevelThree) {
  sign_in();
  for (const int level : {2, 3}) {
    SCOPED_TRACE(level);
    ADController::_bannerAd.reset();  // a run of its own
    start(0, level);
    pass(1);
    EXPECT_EQ(shown("Ads/Banner"), level >= 3);
    // The level decides about showing, not loading: at level 2 the banner is loaded as well but
    // stays hidden.
    EXPECT_EQ(banner_events("loaded"), 1u);
    EXPECT_EQ(banner_events("show"), level >= 3 ? 1u : 0u);
    sink_->clear();
  }
}

TEST_F(Adverts, AMenuStartAsksTheNetworkForTheBannerOnce) {
  sign_in();
  start(0, 4);
  // Checked before any time passes, so the request must come from the menu's start and not from
  // the end of a load.
  EXPECT_EQ(banner_requests(), std::vector<std::string>{std::string(ADController::MainMenuBottomPlacement)})
      << "asked while the menu starts";
  pass(1);
  EXPECT_TRUE(shown("Ads/Banner"));
  EXPECT_EQ(banner_requests().size(), 1u);
  EXPECT_EQ(banner_events("loaded"), 1u);
}

TEST_F(Adverts, AMenuLoadedAgainShowsTheBannerAlreadyLoaded) {
  sign_in();
  start(0, 4);
  pass(1);
  ADController::HideBanner();  // as a match does
  // load_menu() and not start(), which would install a new network and lose the request list
  // checked below.
  load_menu();
  h_.step_frames(2);
  EXPECT_TRUE(shown("Ads/Banner"));
  EXPECT_EQ(banner_events("loaded"), 1u);  // loaded once for the run
  EXPECT_EQ(banner_events("show"), 2u);
  EXPECT_EQ(banner_requests().size(), 1u) << "a loaded banner is not asked for again";
}

TEST_F(Adverts, AHiddenBannerComesBackWhenShownAgainAndTapsAreCounted) {
  start(0, 4);
  // Without a sign-in the menu does not ask by itself; level 4 is enough for the banner to show.
  ADController::ShowBannerAd(ADController::MainMenuBottomPlacement);
  pass(1);
  h_.tap("Ads/Banner");
  EXPECT_EQ(banner_events("clicked"), 1u);
  ADController::HideBanner();
  h_.step_frames(1);
  EXPECT_FALSE(shown("Ads/Banner"));
  ADController::ShowBanner();
  h_.step_frames(1);
  EXPECT_TRUE(shown("Ads/Banner"));
}

TEST_F(Adverts, TheNativeAdvertCallsBackWhenLoadedAndReportsItsTaps) {
  start();
  int loaded = 0;
  // The advert object is returned before its content has loaded; the callback tells when the
  // headline can be read.
  auto native = ADController::ShowNativeAd(ADController::ExitDialogPlacement, ADController::ExitDialog, [&] { ++loaded; });
  ASSERT_NE(native, nullptr);
  pass(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(native->headline().empty());
  native->record_click();
  EXPECT_EQ(ads("show"), std::vector<std::string>{"ExitDialog"});
  EXPECT_EQ(ads("clicked"), std::vector<std::string>{"ExitDialog"});
}

using AdvertScreenshots = Adverts;

// The alias runs the same fixture under a suite name of its own, so a test filter can pick the
// pictures alone.
TEST_F(AdvertScreenshots, ARewardedVideoCountingDown) {
  start();
  pass(1);
  int rewards = 0;
  watch_coin_video(rewards);
  pass(3.5);
  h_.screenshot(test_support::screenshot_folder("ui_menu") / "menu_rewarded_video.png");
  EXPECT_LT(test_support::brightness(test_support::pixel_at(h_, {540, 300})), 0.1f);  // the dark video screen
  EXPECT_GT(test_support::brightness(test_support::pixel_at(h_, h_.centre(std::string(kVideo) + "/Close/Icon"))), 0.4f);
  // 15 - 3.5 leaves 11.5, and the countdown rounds up to 12.
  EXPECT_EQ(h_.text(std::string(kVideo) + "/Countdown/Seconds"), "12");
}

TEST_F(AdvertScreenshots, TheHouseBannerAboveTheMenuTabs) {
  start(0, 5);
  ADController::ShowBannerAd(ADController::MainMenuBottomPlacement);
  pass(1);
  h_.screenshot(test_support::screenshot_folder("ui_menu") / "menu_banner.png");
  EXPECT_LT(test_support::brightness(test_support::pixel_at(h_, {540, 1600})), 0.3f);  // the banner's dark card
}

}  // namespace
}  // namespace menu_test
