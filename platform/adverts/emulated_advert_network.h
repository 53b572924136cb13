#pragma once
// The advert network on the desktop. Every load takes a short random time and may fail; a
// rewarded video "plays" from show until close_video(), and earns its reward only when it was
// closed after its full length. The game draws the playing video (a countdown with a close
// button) from video_started, is_playing() and seconds_left(). Native adverts and the banner
// show the studio's own house pictures.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/adverts/advert_network.h"

namespace platform::adverts {

struct EmulationOptions {
  double min_load_seconds = 0.5;
  double max_load_seconds = 2.5;
  double failure_chance = 0.15;
  double video_seconds = 15;
  double refill_seconds = 3;          // wait before loading again after a failed load
  std::optional<std::uint32_t> seed;  // random when unset
};

// A load the game asked the network for.
struct AdvertRequest {
  enum class Kind { RewardedVideo, Native, Banner };
  Kind kind = Kind::RewardedVideo;
  std::string placement_id;

  bool operator==(const AdvertRequest&) const = default;
};

// One house advert: resource paths of its pictures and its texts.
struct HouseAdvert {
  std::string icon_picture;
  std::string large_picture;
  std::string headline;
  std::string description;
};

class EmulatedAdvertNetwork final : public AdvertNetwork {
 public:
  using Now = std::function<std::int64_t()>;  // microseconds

  static constexpr const char* kBannerPicture = "UI/Adverts/house_banner";

  explicit EmulatedAdvertNetwork(Now now, EmulationOptions options = {});

  void configure(std::string_view app_id) override;
  void request_rewarded_video(std::string_view placement_id, RewardedVideoListener listener) override;
  bool is_rewarded_video_loaded(std::string_view placement_id) const override;
  void show_rewarded_video(std::string_view placement_id) override;
  std::shared_ptr<NativeAdvert> create_native_advert(std::string_view placement_id) override;
  std::shared_ptr<BannerAdvert> create_banner(std::string_view placement_id, BannerType type,
                                              BannerPosition position) override;
  void dispatch() override;

  // --- the video being played ---
  bool is_playing() const { return playing_.has_value(); }
  double seconds_left() const;
  // The player closed the video: rewarded when its length has passed. Nothing when none plays.
  void close_video();
  base::Signal<const std::string&> video_started;

  const std::string& app_id() const { return app_id_; }
  // Every load asked for, in order, also one asked while the same advert was still loading:
  // the emulation serves that one once, a phone's network would serve it again.
  const std::vector<AdvertRequest>& requests() const { return *requests_; }
  static const std::vector<HouseAdvert>& house_adverts();

 private:
  class TimedLoad;
  class Native;
  class Banner;
  struct Placement {
    RewardedVideoListener listener;
    bool loading = false;
    bool loaded = false;
  };
  struct Playing {
    std::string placement_id;
    std::int64_t started_us = 0;
  };
  struct Due {
    std::int64_t at_us = 0;
    std::function<void()> run;
  };

  // Schedules a load: `done(failed)` runs after the random load time.
  void start_load(std::function<void(bool failed)> done, double extra_wait_seconds = 0);
  void load_video(const std::string& placement_id, double extra_wait_seconds = 0);
  void later(std::int64_t at_us, std::function<void()> run);

  Now now_;
  EmulationOptions options_;
  std::mt19937 random_;
  std::string app_id_;
  std::map<std::string, Placement, std::less<>> placements_;
  std::optional<Playing> playing_;
  std::vector<Due> due_;
  // Shared with the adverts, which may outlive the network that made them.
  std::shared_ptr<std::vector<AdvertRequest>> requests_ = std::make_shared<std::vector<AdvertRequest>>();
};

}  // namespace platform::adverts
