/*
 * Emulates an advert network as a queue of timed callbacks: each load draws an outcome and a
 * random wait, is put in `due_`, and takes effect when dispatch() finds its time reached. Rewarded
 * videos keep their state per placement in `placements_` and load again by themselves after a
 * failure or a close. Native adverts and banners are shared objects that carry their own load
 * state in a TimedLoad. Listener callbacks run from dispatch(), not from inside the call that
 * caused them, so the game has to call it regularly. Time comes from the `now_` clock alone, and
 * one random generator serves all draws.
 */
#include "platform/adverts/emulated_advert_network.h"

#include <algorithm>
#include <utility>

namespace platform::adverts {

namespace {

constexpr double kMicroseconds = 1e6;

std::int64_t to_us(double seconds) { return static_cast<std::int64_t>(seconds * kMicroseconds); }

}  // namespace

// One advert's load: one at a time, none after a success. The advert hears the end
// through `ended` while it lives.
class EmulatedAdvertNetwork::TimedLoad {
 public:
  explicit TimedLoad(EmulatedAdvertNetwork& network) : network_(network) {}

  // The callback reaches the flags through `live->timed_load`, so an advert type must hold its
  // TimedLoad in a member of that name.
  template <class Advert>
  void start(std::weak_ptr<Advert> advert, void (Advert::*ended)(bool failed)) {
    // A failed load leaves both flags false, so the advert may ask again; a success blocks further
    // loads for good.
    if (loading_ || loaded_) return;
    loading_ = true;
    // The queue holds only a weak pointer: a pending load neither keeps a dropped advert alive nor
    // touches it afterwards.
    network_.start_load([advert, ended](bool failed) {
      if (auto live = advert.lock()) {
        // The flags change before `ended` runs, so a handler sees the final state and can start a
        // new load after a failure.
        live->timed_load.loading_ = false;
        live->timed_load.loaded_ = !failed;
        ((*live).*ended)(failed);
      }
    });
  }
  bool loaded() const { return loaded_; }

 private:
  EmulatedAdvertNetwork& network_;
  bool loading_ = false;
  bool loaded_ = false;
};

class EmulatedAdvertNetwork::Native final : public NativeAdvert {
 public:
  Native(EmulatedAdvertNetwork& network, std::string placement_id, HouseAdvert advert)
      : timed_load(network),
        requests_(network.requests_),
        placement_id_(std::move(placement_id)),
        advert_(std::move(advert)) {}

  void load() override {
    requests_->push_back({AdvertRequest::Kind::Native, placement_id_});
    timed_load.start(self, &Native::ended);
  }
  bool is_loaded() const override { return timed_load.loaded(); }
  const std::string& icon_picture() const override { return advert_.icon_picture; }
  const std::string& headline() const override { return advert_.headline; }
  const std::string& description() const override { return advert_.description; }
  const std::string& large_picture() const override { return advert_.large_picture; }
  void record_click() override {
    // A click before a successful load is dropped.
    if (is_loaded()) clicked.emit();
  }

  // Weak, so the advert does not own itself. The factory sets it after make_shared; left empty, a
  // load could never report back and the advert would count as loading forever.
  std::weak_ptr<Native> self;
  TimedLoad timed_load;

 private:
  // A failed native load says nothing: the caller simply shows no advert.
  void ended(bool failed) {
    if (!failed) loaded.emit();
  }

  std::shared_ptr<std::vector<AdvertRequest>> requests_;
  std::string placement_id_;
  HouseAdvert advert_;
};

class EmulatedAdvertNetwork::Banner final : public BannerAdvert {
 public:
  Banner(EmulatedAdvertNetwork& network, std::string placement_id)
      : timed_load(network), requests_(network.requests_), placement_id_(std::move(placement_id)) {}

  void load() override {
    requests_->push_back({AdvertRequest::Kind::Banner, placement_id_});
    timed_load.start(self, &Banner::ended);
  }
  bool is_loaded() const override { return timed_load.loaded(); }
  // Showing before the load has succeeded leaves the banner hidden, and the load's end does not
  // show it: the caller has to call show() again.
  void show() override { shown_ = is_loaded(); }
  void hide() override { shown_ = false; }
  bool is_shown() const override { return shown_; }
  const std::string& picture() const override { return picture_; }
  void record_click() override {
    // Stricter than the native advert: a loaded but hidden banner takes no clicks.
    if (shown_) clicked.emit();
  }

  std::weak_ptr<Banner> self;
  TimedLoad timed_load;

 private:
  void ended(bool failed) {
    if (failed)
      error.emit("no fill");
    else
      loaded.emit();
  }

  std::shared_ptr<std::vector<AdvertRequest>> requests_;
  std::string placement_id_;
  std::string picture_ = kBannerPicture;
  bool shown_ = false;
};

// With a fixed seed the same calls in the same order repeat the same draws. Loads and house advert
// picks share the generator, so one extra call shifts what follows.
EmulatedAdvertNetwork::EmulatedAdvertNetwork(Now now, EmulationOptions options)
    : now_(std::move(now)), options_(options), random_(options.seed ? *options.seed : std::random_device{}()) {}

// The list must not be empty: create_native_advert() takes its size minus one as the upper bound
// of the pick.
const std::vector<HouseAdvert>& EmulatedAdvertNetwork::house_adverts() {
  static const std::vector<HouseAdvert> kHouseAdverts = {
      {"UI/Adverts/house_icon", "UI/Adverts/house_large", "چالش تازه هر هفته",
       "هر هفته یک چالش نقاشی تازه؛ ببر و سکه بگیر!"},
      {"UI/Adverts/house_icon", "UI/Adverts/house_large", "با دوستانت بازی کن",
       "دوستانت رو به اتاق بازی دعوت کن و با هم نقاشی بکشید."},
  };
  return kHouseAdverts;
}

void EmulatedAdvertNetwork::configure(std::string_view app_id) { app_id_ = app_id; }

void EmulatedAdvertNetwork::request_rewarded_video(std::string_view placement_id, RewardedVideoListener listener) {
  requests_->push_back({AdvertRequest::Kind::RewardedVideo, std::string(placement_id)});
  auto& placement = placements_[std::string(placement_id)];
  // The listener is replaced even while a load is pending, and the new one then hears that load's
  // end.
  placement.listener = std::move(listener);
  // A placement waiting for its refill counts as loading too, so asking again does not shorten the
  // wait. One already loaded starts nothing, and on_loaded is not called for it.
  if (!placement.loading && !placement.loaded) load_video(std::string(placement_id));
}

bool EmulatedAdvertNetwork::is_rewarded_video_loaded(std::string_view placement_id) const {
  auto it = placements_.find(placement_id);
  return it != placements_.end() && it->second.loaded;
}

// A refusal is queued for the next dispatch(), with a copy of the handler in case the listener is
// replaced before then. A placement never requested has no listener, so its refusal is silent.
void EmulatedAdvertNetwork::show_rewarded_video(std::string_view placement_id) {
  auto it = placements_.find(placement_id);
  if (it == placements_.end() || !it->second.loaded || playing_) {
    if (it != placements_.end() && it->second.listener.on_error) {
      auto on_error = it->second.listener.on_error;
      const std::string reason = playing_ ? "a video is playing" : "no video loaded";
      later(now_(), [on_error, reason] { on_error(reason); });
    }
    return;
  }
  // Showing uses up the loaded video; another show needs a new load.
  it->second.loaded = false;
  playing_ = Playing{it->first, now_()};
  video_started.emit(it->first);
}

// With a length of 15 s, a start at 2,000,000 and a clock at 6,000,000, 4 s have played and 11 are
// left. Past the end it stays at 0.
double EmulatedAdvertNetwork::seconds_left() const {
  if (!playing_) return 0;
  const double played = static_cast<double>(now_() - playing_->started_us) / kMicroseconds;
  return std::max(0.0, options_.video_seconds - played);
}

void EmulatedAdvertNetwork::close_video() {
  if (!playing_) return;
  // Must be worked out before playing_.reset(): without a video seconds_left() gives 0, and every
  // close would look like a full view.
  const RewardRecord record{playing_->placement_id, seconds_left() <= 0};
  playing_.reset();
  auto it = placements_.find(record.placement_id);
  if (it == placements_.end()) return;
  auto on_closed = it->second.listener.on_closed;
  // Queued ahead of the reload, so the listener hears of the close before the next load's result.
  if (on_closed) later(now_(), [on_closed, record] { on_closed(record); });
  load_video(record.placement_id);
}

std::shared_ptr<NativeAdvert> EmulatedAdvertNetwork::create_native_advert(std::string_view placement_id) {
  const auto& adverts = house_adverts();
  // Both bounds are inclusive: two house adverts give 0 or 1.
  std::uniform_int_distribution<std::size_t> pick(0, adverts.size() - 1);
  auto native = std::make_shared<Native>(*this, std::string(placement_id), adverts[pick(random_)]);
  native->self = native;
  return native;
}

// The emulation ignores the banner's type and position.
std::shared_ptr<BannerAdvert> EmulatedAdvertNetwork::create_banner(std::string_view placement_id, BannerType,
                                                                   BannerPosition) {
  auto banner = std::make_shared<Banner>(*this, std::string(placement_id));
  banner->self = banner;
  return banner;
}

// Takes the due entries out of `due_` before running them, because callbacks append to it, for
// example to refill a placement. Whatever they add waits for the next dispatch().
void EmulatedAdvertNetwork::dispatch() {
  const std::int64_t now = now_();
  std::vector<Due> ready;
  // Entries still in the future move to the front and the due ones to the tail. At time 10,
  // entries for 12, 7 and 10 leave 12 waiting.
  auto split = std::stable_partition(due_.begin(), due_.end(), [now](const Due& d) { return d.at_us > now; });
  std::move(split, due_.end(), std::back_inserter(ready));
  due_.erase(split, due_.end());
  // Callbacks run by due time, and entries with equal times keep the order in which they were
  // queued.
  std::stable_sort(ready.begin(), ready.end(), [](const Due& a, const Due& b) { return a.at_us < b.at_us; });
  for (auto& d : ready) d.run();
}

void EmulatedAdvertNetwork::start_load(std::function<void(bool failed)> done, double extra_wait_seconds) {
  // The distribution needs its upper bound no lower than its lower one; a maximum set below the
  // minimum is raised to it.
  std::uniform_real_distribution<double> wait(options_.min_load_seconds,
                                              std::max(options_.min_load_seconds, options_.max_load_seconds));
  std::bernoulli_distribution fails(std::clamp(options_.failure_chance, 0.0, 1.0));
  // The outcome is settled when the load starts, before the wait is drawn. Swapping the two draws
  // would change what a given seed produces.
  const bool failed = fails(random_);
  // With the default options a refill ends 3.5 to 5.5 s after the failure: 3 s extra plus 0.5 to
  // 2.5 s.
  const std::int64_t at = now_() + to_us(extra_wait_seconds + wait(random_));
  later(at, [done = std::move(done), failed] { done(failed); });
}

// Capturing `this` works because the network owns the queue that holds the callback.
void EmulatedAdvertNetwork::load_video(const std::string& placement_id, double extra_wait_seconds) {
  placements_[placement_id].loading = true;
  start_load(
      [this, placement_id](bool failed) {
        // Looked up when the load ends, so the listener in place at that moment is the one told.
        auto& placement = placements_[placement_id];
        placement.loading = false;
        placement.loaded = !failed;
        // The refill is queued before on_error, so the placement already counts as loading when
        // the listener hears of the failure. Failures repeat this until a load succeeds.
        if (failed) {
          // The network refills the placement itself, a little later.
          load_video(placement_id, options_.refill_seconds);
          if (placement.listener.on_error) placement.listener.on_error("no fill");
        } else if (placement.listener.on_loaded) {
          placement.listener.on_loaded(placement_id);
        }
      },
      extra_wait_seconds);
}

void EmulatedAdvertNetwork::later(std::int64_t at_us, std::function<void()> run) {
  due_.push_back({at_us, std::move(run)});
}

}  // namespace platform::adverts
