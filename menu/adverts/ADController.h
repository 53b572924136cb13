#pragma once
// The one gateway to the advert network: rewarded videos, the native advert of the exit dialog
// and the main menu's banner. Every step is reported to game analytics and attribution; the
// caller's reward handler runs only for a video watched to the end.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/signal.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "platform/adverts/advert_network.h"

namespace Kavlo::Controllers {

class ADController : public engine::Component {
 public:
  // The callers ignore both arguments.
  using EventHandler = std::function<void(ADController* sender, const platform::adverts::RewardRecord& args)>;

  static constexpr std::string_view SDK_NAME = "tramzoads";
  static constexpr std::string_view NodeName = "Ads";
  static constexpr std::string_view AppId = "9b1e4f20-7c6d-4a58-b3e2-6d5f8a9c0b17";

  // Placement ids, and the event names they are known by.
  static constexpr std::string_view VideoForCoinPlacement = "5f0c6a8e-1d2b-4c3a-9e7f-0a1b2c3d4e51";
  static constexpr std::string_view VideoForRechargePlacement = "5f0c6a8e-1d2b-4c3a-9e7f-0a1b2c3d4e52";
  static constexpr std::string_view ExitDialogPlacement = "5f0c6a8e-1d2b-4c3a-9e7f-0a1b2c3d4e53";
  static constexpr std::string_view MainMenuBottomPlacement = "5f0c6a8e-1d2b-4c3a-9e7f-0a1b2c3d4e54";
  static constexpr std::string_view VideoForCoin = "VideoForCoin";
  static constexpr std::string_view VideoForRecharge = "VideoForRecharge";
  static constexpr std::string_view ExitDialog = "ExitDialog";
  static constexpr std::string_view MainMenuBottom = "MainMenuBottom";

  // Attribution tokens.
  static constexpr std::string_view VideoRequestedToken = "vq3rkd";
  static constexpr std::string_view VideoLoadedToken = "vl7mzp";
  static constexpr std::string_view VideoNotCompletedToken = "vn5ctw";
  static constexpr std::string_view RewardReceivedToken = "vr2hbx";

  static constexpr std::string_view NotReadyTitle = "آماده نیست";
  static constexpr std::string_view NotReadyMessage = "هنوز ویدیو آماده نشده. لطفا چند ثانیه دیگه امتحان کنید";
  static constexpr std::string_view EarlyCloseTitle = "خطا";
  static constexpr std::string_view EarlyCloseMessage = "برای دریافت جایزه باید ویدیو را تا انتها ببینید.";
  static constexpr std::string_view OkButton = "ﻪﺷﺎﺑ";
  static constexpr std::string_view VideoOverlayTemplate = "Common/RewardedVideo";
  static constexpr int BannerMinimumLevel = 3;

  std::shared_ptr<platform::adverts::NativeAdvert> native;
  static std::shared_ptr<platform::adverts::BannerAdvert> _bannerAd;
  std::string eventName;
  EventHandler receiveReward;
  // Where the emulated network's banner is drawn (its house picture); mirrors the banner.
  engine::Node* bannerView = nullptr;

  static void ShowRewardedAd(std::string_view configId, std::string_view eventName, EventHandler receiveReward);
  static std::shared_ptr<platform::adverts::NativeAdvert> ShowNativeAd(std::string_view configId,
                                                                      std::string_view placementIId,
                                                                      std::function<void()> onAdLoaded);
  static void ShowBannerAd(std::string_view configId);
  static void ShowBanner();
  static void HideBanner();

  void start() override;
  void update() override;
  void on_destroy() override;

  // The banner view was tapped.
  void OnBannerClicked();
  void OnApplicationPause(bool paused);

  static void reflect(engine::Reflection<ADController>& r);

 private:
  static ADController* Find();
  void PrepareVideo(std::string_view placementId);
  void StartRewardedFlow(std::string_view configId, std::string_view eventName, EventHandler receiveReward);
  void OnVideoLoaded(const std::string& placementId);
  void OnVideoError(const std::string& reason);
  void OnVideoClosed(const platform::adverts::RewardRecord& record);
  void ShowVideoOverlay();

  static ADController* _instance;
  base::ListenerId pauseListener_ = 0;
};

}  // namespace Kavlo::Controllers
