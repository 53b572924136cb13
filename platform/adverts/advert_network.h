#pragma once
// What game code asks of the phone's advert network: rewarded videos prepared per placement,
// native adverts and one kind of banner. The real network is a vendor package on the phone;
// the emulation beside this file stands in for it on the desktop. Events arrive on the thread
// that calls dispatch() (the main thread, once per frame).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/signal.h"

namespace platform::adverts {

struct RewardRecord {
  std::string placement_id;
  bool rewarded = false;  // the video was watched to the end
};

struct RewardedVideoListener {
  std::function<void(const std::string& reason)> on_error;
  std::function<void(const std::string& placement_id)> on_loaded;
  std::function<void(const RewardRecord& record)> on_closed;
};

// A native advert: what it shows once loaded (pictures by resource path).
class NativeAdvert {
 public:
  virtual ~NativeAdvert() = default;
  virtual void load() = 0;
  virtual bool is_loaded() const = 0;
  virtual const std::string& icon_picture() const = 0;
  virtual const std::string& headline() const = 0;
  virtual const std::string& description() const = 0;
  virtual const std::string& large_picture() const = 0;
  // The player tapped the advert.
  virtual void record_click() = 0;

  base::Signal<> loaded;
  base::Signal<> clicked;
};

enum class BannerType { Standard };
enum class BannerPosition { Bottom };

class BannerAdvert {
 public:
  virtual ~BannerAdvert() = default;
  virtual void load() = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool is_shown() const = 0;
  virtual const std::string& picture() const = 0;
  virtual void record_click() = 0;

  base::Signal<> loaded;
  base::Signal<> clicked;
  base::Signal<const std::string&> error;
};

class AdvertNetwork {
 public:
  virtual ~AdvertNetwork() = default;

  virtual void configure(std::string_view app_id) = 0;
  // Requests a video for the placement; the listener hears every later event of the
  // placement (one closed event per video shown). The network refills the placement itself
  // after a video closes or fails to load.
  virtual void request_rewarded_video(std::string_view placement_id, RewardedVideoListener listener) = 0;
  virtual bool is_rewarded_video_loaded(std::string_view placement_id) const = 0;
  // Plays the placement's loaded video; a placement without one raises its listener's error.
  virtual void show_rewarded_video(std::string_view placement_id) = 0;

  virtual std::shared_ptr<NativeAdvert> create_native_advert(std::string_view placement_id) = 0;
  virtual std::shared_ptr<BannerAdvert> create_banner(std::string_view placement_id, BannerType type,
                                                      BannerPosition position) = 0;

  // Delivers the events that are due, on the calling thread.
  virtual void dispatch() = 0;
};

}  // namespace platform::adverts
