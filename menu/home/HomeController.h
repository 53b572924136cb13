#pragma once
// The home page and the menu scene's start-up: the version check, the game information taken
// into the session (user, catalogues, messages, rules, the challenge), login days, the pending
// level-up and waiting prizes; the player's card, the play button with its entry fee, the
// shortcuts that show once the player has played a little, the challenge card or the house
// advert, the exit dialog with its native advert, the age and Instagram forms, the guided hints
// and the clean reset back to the welcome scene.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/models/InitialModel.h"
#include "backend/models/UserModel.h"
#include "base/signal.h"
#include "engine/core/component.h"
#include "engine/core/preferences.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "platform/adverts/advert_network.h"
#include "ui/navigation/PageController.h"

namespace Kavlo::Controllers {

namespace Menu {
class ChallengeController;
}
class TutorialControllerOld;

class HomeController : public engine::Component {
 public:
  using PageController = MorvaneEssentials::UiNavigationManager::PageController;

  static constexpr std::string_view ProjectName = "ترامزو";
  static constexpr std::string_view InitialErrorTitle = "مشکلی پیش آمده!";
  static constexpr std::string_view InitialErrorText =
      " در حال حاضر مشغول آپدیت هستیم و فعلا نمیتونیم بهتون خدمات بدیم. چند ساعت دیگه دوباره امتحان کنید.";
  static constexpr std::string_view ExitButton = "ﺝﻭﺮﺧ";
  static constexpr std::string_view UpdateTitle = "بروزرسانی";
  static constexpr std::string_view UpdateButton = "ﯽﻧﺎﺳﺭﺯﻭﺮﺑ";
  static constexpr std::string_view QuitGameButton = "ﯼﺯﺎﺑ ﺯﺍ ﺝﻭﺮﺧ";
  static constexpr std::string_view NotNowButton = "ﻼﻌﻓ ﻪﻧ";
  static constexpr std::string_view MandatoryUpdateText =
      " منتشر شده است. بروزرسانی به این نسخه به دلیل تغییرات گسترده اجباریست.\nتغییرات:\n";
  static constexpr std::string_view OptionalUpdateText =
      " منتشر شده است. لطفا در صورت امکان و برای بهره گیری از امکانات جدید، بروزرسانی نمایید.\nتغییرات:\n";
  static constexpr std::string_view NewVersionOf = "نسخه جدیدی از ";
  static constexpr std::string_view EmptyInstagram = "لطفا نام کاربری اینستاگرام خود را وارد کنید";
  static constexpr std::string_view ForcePrize = "ForcePrize";
  static constexpr std::string_view NotEnoughCoinEvent = "Game:NotEnoughCoin:";
  static constexpr std::string_view FirstLevelProgression = "Level_1";
  static constexpr std::string_view WelcomeScene = "welcome";
  static constexpr std::string_view NoAccountLog = "HomeController: the session has no account; nothing to load";

  // --- scene references ---
  engine::Node* container = nullptr;
  engine::Node* loadingSpinner = nullptr;
  engine::Node* avatarPicker = nullptr;
  engine::Node* colorPicker = nullptr;
  engine::Node* exitDialog = nullptr;
  engine::Node* age_dialog = nullptr;
  TutorialControllerOld* tutorialController = nullptr;
  engine::Node* objExitAD = nullptr;
  engine::Node* ADNative = nullptr;
  engine::Node* avatar = nullptr;
  engine::ui::Text* playerName = nullptr;
  engine::ui::Text* playerrank = nullptr;
  engine::ui::Text* playerscore = nullptr;
  engine::ui::Button* btnWeeklyRankingTab = nullptr;
  engine::ui::Button* rankingButton = nullptr;
  engine::ui::Button* shopButton = nullptr;
  engine::ui::Button* chageAvatarButton = nullptr;
  engine::ui::Button* messagesButton = nullptr;
  engine::ui::Button* playButton = nullptr;
  // The menu frame's matchmaking page.
  PageController* matchMakingPage = nullptr;
  Menu::ChallengeController* challengeController = nullptr;
  engine::Node* eventRewardsDialog = nullptr;
  engine::ui::InputField* inputInsta = nullptr;

  // --- state ---
  std::int32_t avatarID = 0;
  std::shared_ptr<platform::adverts::NativeAdvert> nativeAd;
  bool nativeAdLoaded = false;
  // The hint key the last check chose ("" for none).
  std::string offeredTutorial;

  // The home page of the loaded scenes, looked up on every call; null without one.
  static HomeController* Instance();

  void InitializeGame();
  void GetGameInfo();
  // The profile page with the account forms.
  static constexpr std::string_view ProfilePagePath = "Menu/Profile";
  void ConnectAccountForms();
  void OpenPasswordChange();
  void CheckLastVersion();
  void SetProfileInformation();
  void RefreshMenu() { GetUserRanking(); }
  void GetUserRanking();
  void UpdateMenuItems();
  static void UpdateScore(float amount);
  void CheckEntry();
  void LoadMatchMaking();
  // The menu has no second game scene: the button stands for a match, so it opens matchmaking.
  void CreateNewGame();
  void GoToRanking(bool weekly);
  void Exit();
  void ApplicationQuit();
  static void ClearDB();
  void UpdateGame(const std::string& link);
  void ShowAgeDialog();
  void OnClickAge(const std::string& Ageslct);
  void OnClickInsta();
  void SelectAvatar(std::int32_t id);
  void SenClickToGameAna(const std::string& Name);
  void ChangeScene(const std::string& scene);
  void showTutorial();

  // The next hint by the order ranking, free coin, change name, change avatar, each offered
  // once the one before it was tapped; "" when none is due.
  static std::string_view NextTutorialKey(const engine::Preferences& store, int numberOfStartedGames);
  // The analytics bucket of a coin balance. Each round number belongs to the bucket it opens
  // (100 is "Between 100 and 1,000"), as "On 100,000" holds 100,000 itself.
  static std::string_view CoinBucket(std::int32_t coins);
  // Today as the session's date texts hold it: the date part of the local date and time in
  // the phone's default text form ("12/25/2026").
  static std::string TodayText();
  // The store page the update alerts open, for the store of this build.
  static std::string StoreLink();
  // Takes the game information into the session (the stored token and guest flag stay) and
  // counts today's login; the caller saves.
  static void TakeGameInformation(::InitialModel& reply);
  // Whether any operator message is not in the read list.
  static bool HasUnreadMessages();

  void start() override;
  void on_destroy() override;

  static void reflect(engine::Reflection<HomeController>& r);

 private:
  void OnGameInformation(::InitialModel reply);
  void OnGameInformationFailed(std::int64_t code, const std::string& error);
  void ShowChallengeOrHouseAdvert();
  void ShowHouseAdvert();
  void RequestNativeAd();
  void OnNativeAdLoaded();
  void ShowBanner();
  void HideLoading();
  static void SetCustomDimensions();
  bool HasAccount() const;
  // Presses `button` half a second later, then `then` (a button the first one brought on screen).
  engine::Routine ClickAfter(engine::Weak<engine::ui::Button> button, engine::Weak<engine::ui::Button> then = {});
  static engine::Routine HideLoadingAfter(double seconds);
  // Two tries of the web client's 15 s.
  static constexpr double kLongestReplySeconds = 31;
  // Buttons bound in the scene.
  void GoToAllRanking() { GoToRanking(false); }
  void GoToWeeklyRanking() { GoToRanking(true); }
  void CloseExitDialog();
  // The age form's four ranges.
  void ChooseAge1() { OnClickAge("1"); }
  void ChooseAge2() { OnClickAge("2"); }
  void ChooseAge3() { OnClickAge("3"); }
  void ChooseAge4() { OnClickAge("4"); }

  base::ListenerId _statusListener = 0;
  bool _bannerAdLoaded = false;
};

}  // namespace Kavlo::Controllers
