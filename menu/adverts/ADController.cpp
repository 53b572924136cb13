/*
 * Runs every advert through one component that outlives scene loads, and hands the network's
 * answers back to whoever asked. A rewarded video goes from ShowRewardedAd to StartRewardedFlow,
 * which keeps the event name and reward handler in the instance until OnVideoClosed uses them.
 * Network events are pumped from update(), so the listeners set up here depend on the surviving
 * instance being updated. The banner lives in a static instead, which lets the static banner
 * functions and the menu reach it without holding the component.
 */
#include "menu/adverts/ADController.h"

#include "backend/helpers/PlatformServices.h"
#include "backend/session/DataManager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/scene_manager.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"

namespace Kavlo::Controllers {

namespace {

using Kavlo::Helpers::PlatformServices;
using platform::analytics::AdAction;
using platform::analytics::AdType;

// Callers that measured no watching time leave durationMs at -1; only the end of a named video
// flow passes a real duration.
void advertEvent(AdAction action, AdType type, std::string_view placement, std::int64_t durationMs = -1) {
  PlatformServices::Analytics().ad_event(
      {action, type, std::string(ADController::SDK_NAME), std::string(placement), durationMs});
}

void attribution(std::string_view token) { PlatformServices::Analytics().attribution_event(token); }

void alert(std::string_view title, std::string_view message) {
  MessageController::ShowAlertDialog(std::string(title), std::string(message),
                                     ButtonDetails(std::string(ADController::OkButton), {}), nullptr,
                                     DialogShowType::ImmediatelyAboveOthers, /*canClose=*/true,
                                     /*showResourceBar=*/true);
}

}  // namespace

// Created by the first ShowBannerAd and released in on_destroy. Until then it is null, so each
// banner function checks it before use.
std::shared_ptr<platform::adverts::BannerAdvert> ADController::_bannerAd;
ADController* ADController::_instance = nullptr;

// Looks the node up by name in the running engine on each call. It gives null when there is no
// engine, node or component, and the callers then do nothing beyond the log line.
ADController* ADController::Find() {
  engine::Engine* running = engine::Engine::current();
  engine::Node* node = running ? running->scene_manager().find_node(NodeName) : nullptr;
  ADController* found = node ? node->get_component<ADController>() : nullptr;
  if (!found) engine::Log::error("no \"Ads\" node with an ADController: adverts are off");
  return found;
}

// The first instance to start claims _instance. A later one destroys its node before it configures
// or connects anything, so videos are not requested twice and pauses are not handled twice.
void ADController::start() {
  if (_instance && _instance != this) {
    // One gateway per run: the one kept from an earlier scene stays.
    node().destroy();
    return;
  }
  _instance = this;
  // The network gets its app id before the two video requests below.
  PlatformServices::Adverts().configure(AppId);
  if (engine::Engine* running = engine::Engine::current()) {
    running->scene_manager().keep_across_loads(node());
    // The id is kept so that on_destroy can drop this listener, whose callback captures a bare
    // this.
    pauseListener_ = running->application_paused.connect([this](bool paused) { OnApplicationPause(paused); }, this);
  }
  // Both placements are requested ahead of time, since StartRewardedFlow only shows a video that
  // is already loaded.
  PrepareVideo(VideoForCoinPlacement);
  PrepareVideo(VideoForRechargePlacement);
  if (auto* desktop = PlatformServices::DesktopAdverts())
    desktop->video_started.connect([this](const std::string&) { ShowVideoOverlay(); }, this);
}

// Only the claimed instance dispatches, so a duplicate awaiting destruction does not pump the
// network as well. The banner view is switched only when its state differs from the banner's,
// which spares a set_active call each frame.
void ADController::update() {
  if (_instance != this) return;
  PlatformServices::Adverts().dispatch();
  if (bannerView) {
    const bool shown = _bannerAd && _bannerAd->is_shown();
    if (bannerView->active_self() != shown) bannerView->set_active(shown);
  }
}

// A duplicate destroyed by start() also ends up here; the check keeps it from taking down the
// banner and listeners of the instance that stays. Clearing _instance lets a later component claim
// the role.
void ADController::on_destroy() {
  if (_instance != this) return;
  _instance = nullptr;
  // The banner belongs to the network of this run; it goes with the gateway.
  if (_bannerAd) _bannerAd->hide();
  // Hidden first, because after the reset nothing here could reach the banner to hide it.
  _bannerAd.reset();
  if (engine::Engine* running = engine::Engine::current()) running->application_paused.disconnect(pauseListener_);
  if (auto* desktop = PlatformServices::DesktopAdverts()) desktop->video_started.disconnect_owner(this);
}

// The network keeps the listener for as long as it likes, so the callbacks hold a weak reference
// and do nothing once the component is gone.
void ADController::PrepareVideo(std::string_view placementId) {
  engine::Weak<ADController> self(this);
  platform::adverts::RewardedVideoListener listener;
  listener.on_error = [self](const std::string& reason) {
    if (auto* c = self.get()) c->OnVideoError(reason);
  };
  listener.on_loaded = [self](const std::string& placement) {
    if (auto* c = self.get()) c->OnVideoLoaded(placement);
  };
  listener.on_closed = [self](const platform::adverts::RewardRecord& record) {
    if (auto* c = self.get()) c->OnVideoClosed(record);
  };
  PlatformServices::Adverts().request_rewarded_video(placementId, std::move(listener));
  attribution(VideoRequestedToken);
}

void ADController::ShowRewardedAd(std::string_view configId, std::string_view eventName, EventHandler receiveReward) {
  if (ADController* ads = Find()) ads->StartRewardedFlow(configId, eventName, std::move(receiveReward));
}

// The name and handler are stored because the outcome arrives later, through the listener given in
// PrepareVideo, which knows neither of them.
void ADController::StartRewardedFlow(std::string_view configId, std::string_view name, EventHandler reward) {
  eventName = name;
  receiveReward = std::move(reward);
  auto& network = PlatformServices::Adverts();
  if (!network.is_rewarded_video_loaded(configId)) {
    // The network refills the placement itself; asking again would change nothing.
    alert(NotReadyTitle, NotReadyMessage);
    return;
  }
  network.show_rewarded_video(configId);
  PlatformServices::Analytics().start_timer(eventName);
  // Stays up until OnVideoClosed or OnVideoError hides it.
  MorvaneEssentials::LoadingController::Show();
}

// Only reports. Whether a video can be shown is asked of the network when the player wants one, so
// no flag is kept here.
void ADController::OnVideoLoaded(const std::string& placementId) {
  advertEvent(AdAction::Loaded, AdType::RewardedVideo, "Video: " + placementId);
  attribution(VideoLoadedToken);
}

// Takes the loading screen down so a failed video does not leave the player behind it. The reward
// handler is not run.
void ADController::OnVideoError(const std::string& reason) {
  engine::Log::info("rewarded video error: " + reason);
  advertEvent(AdAction::FailedShow, AdType::RewardedVideo, VideoForCoin);
  MorvaneEssentials::LoadingController::Hide();
}

// Ends the flow: the watching time is reported in either case, then an unrewarded record stops at
// the alert, and a rewarded one goes on to the caller's handler.
void ADController::OnVideoClosed(const platform::adverts::RewardRecord& record) {
  // Copied because eventName is cleared below, while the reward event still needs the name.
  const std::string flow = eventName;
  if (!eventName.empty()) {
    const std::int64_t watchedMs = PlatformServices::Analytics().stop_timer(eventName);
    advertEvent(AdAction::Show, AdType::RewardedVideo, eventName, watchedMs);
    // An empty name marks that no timer is running, which OnApplicationPause relies on.
    eventName.clear();
  }
  MorvaneEssentials::LoadingController::Hide();
  if (!record.rewarded) {
    alert(EarlyCloseTitle, EarlyCloseMessage);
    attribution(VideoNotCompletedToken);
    return;
  }
  advertEvent(AdAction::RewardReceived, AdType::RewardedVideo, flow);
  attribution(RewardReceivedToken);
  MorvaneEssentials::LoadingController::Hide();
  if (receiveReward) receiveReward(this, record);
}

// Time spent outside the app is kept out of the watched duration by pausing the flow's timer. With
// no named flow there is no timer to touch.
void ADController::OnApplicationPause(bool paused) {
  if (eventName.empty()) return;
  if (paused)
    PlatformServices::Analytics().pause_timer(eventName);
  else
    PlatformServices::Analytics().resume_timer(eventName);
}

void ADController::ShowVideoOverlay() {
  try {
    engine::instantiate_prefab(VideoOverlayTemplate, &node());
  } catch (const std::exception& e) {
    // Without the picture the video still plays; close it so the flow ends and nothing waits.
    engine::Log::exception(e, "rewarded video overlay");
    if (auto* desktop = PlatformServices::DesktopAdverts()) desktop->close_video();
  }
}

// Returns null when there is no gateway, so callers must check. The gateway also holds the advert
// in native, until the next call replaces it.
std::shared_ptr<platform::adverts::NativeAdvert> ADController::ShowNativeAd(std::string_view configId,
                                                                           std::string_view placementIId,
                                                                           std::function<void()> onAdLoaded) {
  ADController* ads = Find();
  if (!ads) return nullptr;
  ads->eventName = placementIId;
  auto advert = PlatformServices::Adverts().create_native_advert(configId);
  // The callbacks may run after the caller's string is gone, so they capture an owned copy.
  const std::string placement(placementIId);
  if (onAdLoaded) advert->loaded.connect(std::move(onAdLoaded));
  advert->loaded.connect([placement] { advertEvent(AdAction::Show, AdType::Banner, placement); });
  advert->clicked.connect([placement] { advertEvent(AdAction::Clicked, AdType::Banner, placement); });
  // Called after the listeners are connected, so a load that finishes at once is still heard.
  advert->load();
  ads->native = advert;
  return advert;
}

// The banner and its listeners are made once, so repeated calls do not double the reported events.
// On later calls configId has no effect.
void ADController::ShowBannerAd(std::string_view configId) {
  if (!Find()) return;
  if (!_bannerAd) {
    _bannerAd = PlatformServices::Adverts().create_banner(configId, platform::adverts::BannerType::Standard,
                                                          platform::adverts::BannerPosition::Bottom);
    _bannerAd->loaded.connect([] {
      advertEvent(AdAction::Loaded, AdType::Banner, MainMenuBottom);
      ShowBanner();
    });
    _bannerAd->clicked.connect([] { advertEvent(AdAction::Clicked, AdType::Banner, MainMenuBottom); });
    _bannerAd->error.connect([](const std::string&) {});  // a missing banner is no fault
  }
  // A banner loads once; asked again (a later menu start) it is shown by the same rule.
  if (_bannerAd->is_loaded())
    ShowBanner();
  else
    _bannerAd->load();
}

// The level is read afresh on each call: at level 2 the banner is hidden, at level 3 it is shown
// if loaded. Each call that passes the test reports one more Show event.
void ADController::ShowBanner() {
  if (!_bannerAd) return;
  const int level = Project::Common::Controllers::DataManager::gameData().user.level;
  if (level < BannerMinimumLevel || !_bannerAd->is_loaded()) {
    _bannerAd->hide();
    return;
  }
  advertEvent(AdAction::Show, AdType::Banner, MainMenuBottom);
  _bannerAd->show();
}

void ADController::HideBanner() {
  if (_bannerAd) _bannerAd->hide();
}

void ADController::OnBannerClicked() {
  if (_bannerAd) _bannerAd->record_click();
}

void ADController::reflect(engine::Reflection<ADController>& r) {
  r.field("bannerView", &ADController::bannerView).method("OnBannerClicked", &ADController::OnBannerClicked);
}

}  // namespace Kavlo::Controllers
