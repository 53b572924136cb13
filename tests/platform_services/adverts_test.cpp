// The desktop's advert network on a clock of the test's own: timed loads that may fail and
// refill, one closed event per video, the reward only after the full length, and the
// native and banner adverts' house pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/adverts/emulated_advert_network.h"

namespace platform::adverts {
namespace {

// The network's clock counts microseconds, so one second is 1'000'000 ticks and a tenth is
// 100'000.
constexpr std::int64_t kSecond = 1'000'000;

// Time moves only when a test moves now_, and the listener's three callbacks write into the
// vectors below, so a test steps the clock and then reads what was reported.
class EmulatedAdverts : public ::testing::Test {
 protected:
  // The tests use a failure chance of 0 for loads that succeed and 1 for loads that fail. Equal
  // minimum and maximum load times make the moment of loading exact instead of seeded. The clock
  // lambda captures the fixture, so a network must not be used after the test that made it.
  EmulatedAdvertNetwork make(double failure_chance, double min_load = 0.5, double max_load = 2.5) {
    EmulationOptions options;
    options.failure_chance = failure_chance;
    options.min_load_seconds = min_load;
    options.max_load_seconds = max_load;
    options.video_seconds = 15;
    options.refill_seconds = 3;
    options.seed = 7;
    return EmulatedAdvertNetwork([this] { return now_; }, options);
  }
  // Adding 0.5 rounds to whole steps, so a product that lands just under a whole number does not
  // lose one. 0.9 gives 9 steps, while 1.05 gives 10.5 + 0.5 = 11 steps, which is 1.1 seconds.
  void advance(double seconds, EmulatedAdvertNetwork& network) {
    // In tenths, as frames would.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      // The clock moves before the dispatch, so the network sees the new time and anything due
      // exactly at the end of the span is handled within it.
      now_ += kSecond / 10;
      network.dispatch();
    }
  }
  RewardedVideoListener listener() {
    // The callbacks are matched by position: error, loaded, closed. The first two both take a
    // string, so swapping them would still compile.
    return {[this](const std::string& reason) { errors_.push_back(reason); },
            [this](const std::string& placement) { loaded_.push_back(placement); },
            [this](const RewardRecord& record) { closed_.push_back(record); }};
  }

  std::int64_t now_ = 1'000 * kSecond;
  std::vector<std::string> errors_;
  std::vector<std::string> loaded_;
  std::vector<RewardRecord> closed_;
};

TEST_F(EmulatedAdverts, AVideoLoadsWithinTheLoadTimeAndNotBefore) {
  auto network = make(0, 1.0, 2.0);
  network.request_rewarded_video("coin", listener());
  // The load time lies between 1 and 2 seconds. The checks fall at 0.9 and 0.9 + 1.2 = 2.1, just
  // outside both ends, so they hold for whatever time the seed picks.
  advance(0.9, network);
  EXPECT_FALSE(network.is_rewarded_video_loaded("coin"));
  advance(1.2, network);
  EXPECT_TRUE(network.is_rewarded_video_loaded("coin"));
  EXPECT_EQ(loaded_, std::vector<std::string>{"coin"});
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EmulatedAdverts, AFailedLoadReportsAnErrorAndTheNetworkTriesAgainByItself) {
  auto network = make(1, 1.0, 1.0);
  network.request_rewarded_video("coin", listener());
  advance(1.05, network);
  ASSERT_EQ(errors_.size(), 1u);
  // The first load fails at 1.0, the refill waits 3 and the next load takes 1.0, so the second
  // error comes at about 5.0. The clock now reaches 1.1 + 4.1 = 5.2, well before a third failure
  // near 9.
  advance(4.1, network);  // the refill wait, then another load
  EXPECT_EQ(errors_.size(), 2u);
  EXPECT_FALSE(network.is_rewarded_video_loaded("coin"));
}

TEST_F(EmulatedAdverts, TheRewardNeedsTheFullLengthAndEachVideoClosesOnce) {
  struct Case {
    double watched;
    bool rewarded;
  };
  // The video lasts 15 seconds, so 14.8 and 15.1 sit just either side of the limit.
  for (const Case c : {Case{5, false}, Case{14.8, false}, Case{15.1, true}}) {
    SCOPED_TRACE(c.watched);
    // The fixture outlives each round of the loop; without this the second round would find two
    // closed records.
    closed_.clear();
    auto network = make(0, 0.5, 0.5);
    std::vector<std::string> started;
    network.video_started.connect([&](const std::string& placement) { started.push_back(placement); });
    network.request_rewarded_video("coin", listener());
    advance(0.6, network);
    network.show_rewarded_video("coin");
    EXPECT_EQ(started, std::vector<std::string>{"coin"});
    EXPECT_FALSE(network.is_rewarded_video_loaded("coin"));  // used up
    advance(c.watched, network);
    network.close_video();
    network.close_video();  // a second close of the same video says nothing
    advance(0.1, network);
    ASSERT_EQ(closed_.size(), 1u);
    EXPECT_EQ(closed_[0].placement_id, "coin");
    EXPECT_EQ(closed_[0].rewarded, c.rewarded);
    // Nothing is requested again here. With the 0.1 above, 0.7 seconds have passed since closing:
    // enough for a 0.5 second load, but less than the 3 second refill wait.
    advance(0.6, network);
    EXPECT_TRUE(network.is_rewarded_video_loaded("coin"));  // refilled after closing
  }
}

TEST_F(EmulatedAdverts, ShowingAPlacementWithoutAVideoIsAnError) {
  auto network = make(0);
  network.request_rewarded_video("coin", listener());
  // No time has passed since the request and a load takes at least 0.5 seconds, so there is
  // nothing to show. Loads cannot fail here, so the one error must come from this call.
  network.show_rewarded_video("coin");
  advance(0.1, network);
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_FALSE(network.is_playing());
}

TEST_F(EmulatedAdverts, TheBannerShowsOnlyOnceLoadedAndTapsCountOnlyWhenShown) {
  auto network = make(0, 0.5, 0.5);
  auto banner = network.create_banner("bottom", BannerType::Standard, BannerPosition::Bottom);
  int loaded = 0, clicked = 0;
  banner->loaded.connect([&] { ++loaded; });
  banner->clicked.connect([&] { ++clicked; });
  banner->load();
  banner->show();
  EXPECT_FALSE(banner->is_shown());
  // This tap falls on a hidden banner. Two taps are recorded in the test and the final count is 1,
  // so this one must be dropped.
  banner->record_click();
  advance(0.6, network);
  EXPECT_EQ(loaded, 1);
  banner->show();
  EXPECT_TRUE(banner->is_shown());
  banner->record_click();
  banner->hide();
  EXPECT_FALSE(banner->is_shown());
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(banner->picture(), EmulatedAdvertNetwork::kBannerPicture);
}

TEST_F(EmulatedAdverts, AFailedBannerRaisesItsErrorAndANativeAdvertOffersAHouseAdvert) {
  auto failing = make(1, 0.5, 0.5);
  auto banner = failing.create_banner("bottom", BannerType::Standard, BannerPosition::Bottom);
  std::vector<std::string> banner_errors;
  banner->error.connect([&](const std::string& reason) { banner_errors.push_back(reason); });
  banner->load();
  advance(0.6, failing);
  EXPECT_EQ(banner_errors.size(), 1u);
  EXPECT_FALSE(banner->is_loaded());

  auto network = make(0, 0.5, 0.5);
  auto native = network.create_native_advert("exit");
  int loaded = 0;
  native->loaded.connect([&] { ++loaded; });
  native->load();
  advance(0.6, network);
  EXPECT_EQ(loaded, 1);
  ASSERT_TRUE(native->is_loaded());
  // Headline and picture must match the same house advert; a headline from one with the picture of
  // another leaves this false.
  bool known = false;
  for (const auto& house : EmulatedAdvertNetwork::house_adverts())
    known |= house.headline == native->headline() && house.large_picture == native->large_picture();
  EXPECT_TRUE(known);
  EXPECT_FALSE(native->description().empty());
}

TEST_F(EmulatedAdverts, EveryLoadAskedForIsKeptEvenOneServedByTheLoadUnderWay) {
  // Declared outside the block so that the banner outlives the network that made it.
  std::shared_ptr<BannerAdvert> banner;
  {
    auto network = make(0, 0.5, 0.5);
    banner = network.create_banner("bottom", BannerType::Standard, BannerPosition::Bottom);
    int loaded = 0;
    banner->loaded.connect([&] { ++loaded; });
    banner->load();
    banner->load();  // asked again while the first is loading
    // The returned advert is not kept, yet its request must still appear in the network's list.
    network.create_native_advert("exit")->load();
    network.request_rewarded_video("coins", listener());
    advance(0.6, network);
    EXPECT_EQ(loaded, 1) << "served once";
    // The list holds what was asked, in order, not what was loaded: the banner stands twice
    // although its loaded signal came once.
    const std::vector<AdvertRequest> expected = {{AdvertRequest::Kind::Banner, "bottom"},
                                                 {AdvertRequest::Kind::Banner, "bottom"},
                                                 {AdvertRequest::Kind::Native, "exit"},
                                                 {AdvertRequest::Kind::RewardedVideo, "coins"}};
    EXPECT_EQ(network.requests(), expected);
  }
  // A loaded banner kept after its network has gone (a static of the game) is asked again harmlessly.
  banner->load();
  EXPECT_TRUE(banner->is_loaded());
}

}  // namespace
}  // namespace platform::adverts
