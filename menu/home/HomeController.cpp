/*
 * Starts the menu scene and keeps its home page in step with the player's session. On start it
 * either asks the back end for the game information or, when the status is already Initialized,
 * shows the session as it stands. A reply is moved into the session, saved, and then drawn from
 * there, so a change must reach the session before the card and shortcuts are redrawn. A failed
 * load goes three ways: code 0 waits for the connection, 401 resets to the welcome scene, and
 * other codes leave only an exit button. Replies can outlive the page, so callbacks that touch it
 * hold a Weak reference and test it first.
 */
#include "menu/home/HomeController.h"

#include <algorithm>
#include <ctime>

#include "app/accounts/ForgetPasswordFormController.h"
#include "app/accounts/LoginFormController.h"
#include "app/accounts/PasswordSubmitController.h"
#include "app/images/RemoteImage.h"
#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/InitializingStatus.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/helpers/PreferenceKeys.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "drawing/tutorial/TutorialControllerOld.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "match/MatchContext.h"
#include "menu/adverts/ADController.h"
#include "menu/avatars/AvatarController.h"
#include "menu/challenges/ChallengeController.h"
#include "menu/topbar/TopBarController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/menu/MenuController.h"
#include "ui/navigation/LoadingController.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageController.h"

namespace Kavlo::Controllers {

using Helpers::InitializingStatus;
using Helpers::PlatformServices;
using Helpers::PreferenceKeys;
using Project::Common::Controllers::DataManager;
using Project::Menu::Common::MenuController;
using Project::Menu::Common::MenuPage;

namespace {

// Hands out a reference, not a copy: a change is seen at once by other readers of the session but
// is stored only when SaveSession runs.
Helpers::GameData& Session() { return DataManager::gameData(); }

// Hint states are written as numbers; read one whichever way it was stored.
float HintState(const engine::Preferences& store, std::string_view key) {
  // The default of -1 marks a key that has no float value, which sends the read on to the integer.
  // A key stored in neither form ends as 0.
  const float asFloat = store.get_float(key, -1);
  return asFloat >= 0 ? asFloat : static_cast<float>(store.get_int(key, 0));
}

// A failed save is logged and swallowed, so the caller carries on with the changed session in
// memory although the stored one is still the old one.
void SaveSession() {
  try {
    Session().Save();
  } catch (const std::exception& e) {
    engine::Log::exception(e, "HomeController: saving the session");
  }
}

// An empty address is ignored, because the addresses come from optional settings and a button may
// have none to open.
void OpenAddress(const std::string& address) {
  if (!address.empty()) PlatformServices::Openers().open_url(address);
}

// A free function without arguments, so it can be given directly as a dialog button's action.
// Without a running engine it does nothing.
void Quit() {
  if (engine::Engine* running = engine::Engine::current()) running->quit();
}

// The dialog component on a node (the node itself or below it).
UiNavigationManager::NavigationItem* DialogOn(engine::Node* node) {
  // A null node gives a null dialog, so callers need to test only the result and not the scene
  // reference they passed in.
  if (!node) return nullptr;
  if (auto* item = node->get_component<UiNavigationManager::NavigationItem>()) return item;
  return node->get_component_in_children<UiNavigationManager::NavigationItem>(true);
}

// A picture of the advert network: a remote address, or a picture among the app's resources.
void ShowPicture(engine::Node& node, const std::string& picture) {
  auto* image = node.get_component<engine::ui::Image>();
  if (!image || picture.empty()) return;
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test
  // that "https" passes as well. A resource name must therefore not begin with "http".
  if (picture.rfind("http", 0) == 0) {
    client::RemoteImage::show(*image, picture, 0.5f);
    return;
  }
  // When the load throws, the assignment is never reached and the image keeps the sprite it had.
  try {
    image->sprite = engine::Resources::instance().load<engine::ui::Sprite>(picture);
  } catch (const std::exception& e) {
    engine::Log::exception(e, "native advert picture");
  }
}

void SetText(engine::Node& node, const std::string& text) {
  if (auto* label = node.get_component<engine::ui::Text>()) label->set_text(text);
}

// The room the play button joins: the one chosen, else the first kind (as matchmaking does), so
// the event never ends in an empty part.
std::string RoomToJoin() {
  // An empty RoomID means that no room was chosen. "Unknown" is used both when the session has no
  // rooms and when the first one carries no id.
  const std::string& chosen = Project::Game::Scripts::MatchMakingContext::RoomID;
  if (!chosen.empty()) return chosen;
  const auto& rooms = Session().Rooms;
  return rooms.empty() ? std::string("Unknown") : rooms.front().RoomID.value_or("Unknown");
}

// The cast drops the fraction and does not round: 12.9 becomes "12".
std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

}  // namespace

// --- pure rules ---

std::string_view HomeController::NextTutorialKey(const engine::Preferences& store, int numberOfStartedGames) {
  // Builds a chain in which each hint after the ranking one waits until its predecessor was
  // tapped; a hint shown but not tapped holds back the next one. States are compared exactly. With
  // 2 started games and an untouched ranking hint, the first test fails on the count, the second
  // on the missing tap, and so on down to the empty result.
  auto is = [&store](std::string_view key, float state) { return HintState(store, key) == state; };
  if (numberOfStartedGames >= 3 && is(PreferenceKeys::Ranking, PreferenceKeys::HintNotShown))
    return PreferenceKeys::Ranking;
  if (is(PreferenceKeys::FreeCoin, PreferenceKeys::HintNotShown) &&
      is(PreferenceKeys::Ranking, PreferenceKeys::HintTapped))
    return PreferenceKeys::FreeCoin;
  if (is(PreferenceKeys::ChangeName, PreferenceKeys::HintNotShown) &&
      is(PreferenceKeys::FreeCoin, PreferenceKeys::HintTapped))
    return PreferenceKeys::ChangeName;
  if (is(PreferenceKeys::ChangeAvatar, PreferenceKeys::HintNotShown) &&
      is(PreferenceKeys::ChangeName, PreferenceKeys::HintTapped))
    return PreferenceKeys::ChangeAvatar;
  return {};
}

// The limits must stay in ascending order, since the first one above the balance decides: 7,500
// passes by 100, 1,000 and 5,000 and stops at 10,000. A negative balance counts as "Under 100".
std::string_view HomeController::CoinBucket(std::int32_t coins) {
  if (coins < 100) return "Under 100";
  if (coins < 1'000) return "Between 100 and 1,000";
  if (coins < 5'000) return "Between 1,000 and 5,000";
  if (coins < 10'000) return "Between 5,000 and 10,000";
  if (coins < 100'000) return "Between 10,000 and 100,000";
  return "On 100,000";
}

std::string HomeController::TodayText() {
  // The clock is in microseconds, so dividing by 1,000,000 gives the whole seconds that time_t
  // needs.
  const std::time_t seconds = static_cast<std::time_t>(PlatformServices::UtcNow() / 1'000'000);
  std::tm local{};
  // The tm fields count months from 0 and years from 1900, hence the additions below: month 11 and
  // year 126 give 12 and 2026. Nothing is padded, so 5 January reads "1/5/2026". Stored dates are
  // compared with this text for equality, and changing the form would make each stored date look
  // like another day.
  localtime_r(&seconds, &local);
  return std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
         std::to_string(local.tm_year + 1900);
}

std::string HomeController::StoreLink() { return MenuController::StorePageUrl(); }

// Moves the parts out of the reply, so the caller must not read them from it afterwards. User,
// config and extra data replace the session's only when the reply has them, while the lists are
// replaced even by empty ones.
void HomeController::TakeGameInformation(::InitialModel& reply) {
  auto& data = Session();
  if (reply.user) {
    Models::UserModel user = std::move(*reply.user);
    // Both values are carried over before the old user is overwritten. HasAccount looks at this
    // token, so losing it would make the player appear to have no account.
    user.token = data.user.token;
    user.isguest = data.user.isguest;
    data.user = std::move(user);
  }
  if (reply.config) data.config = std::move(*reply.config);
  data.Products = std::move(reply.products);
  data.SpecialOffers = std::move(reply.specialOffers);
  data.pencils = std::move(reply.pencils);
  data.Rooms = std::move(reply.Rooms);
  data.adminMessages = std::move(reply.adminMessages);
  // The back end sends these too; the mini-games list, the rules page, the challenge card and
  // the password rule read them from the session.
  data.miniGameTypes = std::move(reply.miniGameTypes);
  data.gameRules = std::move(reply.gameRules);
  // Without a challenge in the reply a default one is stored, so that an earlier challenge does
  // not linger in the session.
  data.challenge = reply.challenge ? std::move(*reply.challenge) : ::Models::ChallengeModel{};
  if (reply.extraData) data.information = std::move(*reply.extraData);

  const std::string today = TodayText();
  // Counts days, not loads: a second load with the same date text changes nothing. A session with
  // no date yet compares as "" and so counts its first day. The test is for a different date, not
  // a later one.
  if (data.localData.lastLoginDate.value_or("") != today) {
    data.localData.lastLoginDate = today;
    ++data.localData.numberOfDaysLoggedIn;
  }
  data.avatars = std::move(reply.avatars);
  data.AvatarObj = std::move(reply.AvatarObj);
}

// Looks each message up in the read list and stops at the first id that is not there. No messages
// at all means nothing unread.
bool HomeController::HasUnreadMessages() {
  const auto& data = Session();
  const auto& read = data.localData.readedMessages;
  for (const auto& message : data.adminMessages)
    if (std::find(read.begin(), read.end(), message.id) == read.end()) return true;
  return false;
}

// --- start-up ---

HomeController* HomeController::Instance() {
  engine::Engine* engine = engine::Engine::current();
  return engine ? engine->scene_manager().find_component<HomeController>(true) : nullptr;
}

// Logging in to another account (or by a recovery code) brings that account's game information.
void HomeController::ConnectAccountForms() {
  const auto& scenes = engine::Engine::current()->scene_manager();
  engine::Weak<HomeController> self(this);
  // The callback is kept by the form components and may be called after this page is destroyed, so
  // it holds the page weakly and then does nothing.
  const auto reload = [self] {
    if (HomeController* home = self.get()) home->GetGameInfo();
  };
  // Assigning replaces the callback an earlier home page left on the form, so a login reloads the
  // current page.
  if (auto* login = scenes.find_component<Project::EditProfile::LoginFormController>(true)) login->OnLogin = reload;
  if (auto* recovery = scenes.find_component<Project::EditProfile::ForgetPasswordFormController>(true))
    recovery->OnLogin = reload;
}

// The back end asks this player for a new password: the profile page opens on the password form.
void HomeController::OpenPasswordChange() {
  const auto& scenes = engine::Engine::current()->scene_manager();
  auto* form = scenes.find_component<Project::EditProfile::PasswordSubmitController>(true);
  engine::Node* page = scenes.find_node(ProfilePagePath);
  auto* pageController = page ? page->get_component<MorvaneEssentials::UiNavigationManager::PageController>() : nullptr;
  // Both parts are checked before anything is changed, so a menu that lacks one is not left with
  // the profile page open and no form on it.
  if (!form || !pageController) {
    engine::Log::error("HomeController: the player must change the password, but the menu has no password form");
    return;
  }
  // The page is loaded before the dialog on it is opened, and the flag is set in between so that
  // it is already in place when the dialog comes up.
  pageController->Load();
  form->MustChangePass = true;
  form->OpenDialogPass();
}

// A missing token and an empty one are treated alike: neither is an account.
bool HomeController::HasAccount() const { return !Session().user.token.value_or("").empty(); }

void HomeController::start() {
  // The client's frame loop already runs at 60 frames a second; nothing to set here.
  engine::Weak<HomeController> self(this);
  // Only the step from Disconnected to Connected loads again. OnGameInformationFailed sets
  // Disconnected on code 0, so a returning connection restarts a load that failed for lack of one.
  // The id is kept for on_destroy.
  _statusListener = Helpers::initializingStatus().OnChanged.connect(
      [self](auto&, const std::string& oldValue, const std::string& newValue) {
        if (oldValue == InitializingStatus::Disconnected && newValue == InitializingStatus::Connected)
          if (HomeController* home = self.get()) home->InitializeGame();
      },
      this);

  // The status is held outside this page and so still says Initialized when the menu scene is
  // loaded again. OnGameInformation sets it, and ClearDB takes it back.
  if (Helpers::initializingStatus().Value() != InitializingStatus::Initialized) {
    InitializeGame();
  } else {
    // Back in the menu within the same run: the session is current.
    if (loadingSpinner) loadingSpinner->set_active(false);
    // No request is made on this path, so OnGameInformation will not run and its step for the card
    // or advert has to be done here.
    ShowChallengeOrHouseAdvert();
    if (Session().information.must_change_password) OpenPasswordChange();
  }
  ConnectAccountForms();
  // Draws what the session holds now, so the page is filled while a request is under way.
  // OnGameInformation repeats these two calls with the new data.
  UpdateMenuItems();
  SetProfileInformation();
  // Sent at each start of the page for as long as the player is at level 1, not just once.
  if (Session().user.level == 1) PlatformServices::Analytics().progression_start(FirstLevelProgression);
  if (HasAccount()) {
    RequestNativeAd();
    ShowBanner();
  }
}

// Ends the subscription made in start; the status object is shared and goes on changing after this
// page is gone.
void HomeController::on_destroy() { Helpers::initializingStatus().OnChanged.disconnect(_statusListener); }

// The way into loading both from start and from the reconnect listener. Without an account the
// spinner must be hidden here, because no reply will come to do it.
void HomeController::InitializeGame() {
  if (!HasAccount()) {
    // Only the welcome scene makes accounts; a menu without one shows what the session holds.
    engine::Log::info(std::string(NoAccountLog));
    if (loadingSpinner) loadingSpinner->set_active(false);
    return;
  }
  // The two requests are independent: the game information does not wait for the version answer,
  // and an update alert may come up before or after it.
  CheckLastVersion();
  GetGameInfo();
}

// --- game information ---

void HomeController::GetGameInfo() {
  // Besides InitializeGame, the login forms and the retry of the connection dialog come here
  // directly, so it must bear being run several times on one page.
  TopBarController::Refresh();
  engine::Weak<HomeController> self(this);
  Api::ServerApi::GetInitialData(
      this, Settings::ClientSettings::Current().appVersion,
      [self](std::int64_t, ::InitialModel reply) {
        if (HomeController* home = self.get()) home->OnGameInformation(std::move(reply));
      },
      [self](std::int64_t code, std::string error, std::optional<Models::KavloModel>) {
        if (HomeController* home = self.get()) home->OnGameInformationFailed(code, error);
      });
}

void HomeController::OnGameInformation(::InitialModel reply) {
  // Copied first because the next call moves from the reply; the prizes are the one part of it
  // still needed further down.
  const std::vector<Models::PrizeModel> prizes = reply.prizes;
  TakeGameInformation(reply);
  // Saved before the interface is touched, so the new data and the login day are stored whatever
  // the steps below do.
  SaveSession();
  TopBarController::Refresh();
  if (TopBarController* bar = TopBarController::Instance()) start_routine(bar->CheckForNextLevel());
  SetCustomDimensions();
  // From here on a new start of the menu in this run uses the session instead of loading again, so
  // this must come after the session is filled.
  Helpers::initializingStatus().Value(std::string(InitializingStatus::Initialized));
  SetProfileInformation();
  UpdateMenuItems();
  ShowChallengeOrHouseAdvert();
  // The search by name keeps a second load from putting another red mark on a button that already
  // has one.
  if (messagesButton && HasUnreadMessages() && !messagesButton->node().find(MessageController::RedMarkName))
    MessageController::ShowRedMark(messagesButton->node(), 0, true);
  if (!prizes.empty()) TopBarController::RenderPrize(prizes, std::string(ForcePrize));
  if (MenuController::StartPage != MenuPage::Home) {
    // The wanted page is copied and StartPage set back to Home before the change, so the request
    // is used once and a later load does not jump there again.
    const MenuPage page = MenuController::StartPage;
    MenuController::StartPage = MenuPage::Home;
    MenuController::ChangePage(page);
  }
  HideLoading();
}

// Hides the loading display first, since each branch below ends in a dialog or a change of scene.
void HomeController::OnGameInformationFailed(std::int64_t code, const std::string& error) {
  engine::Log::error("error code : " + std::to_string(code) + "   errorText : " + error);
  HideLoading();
  // Code 0 is handled as a missing connection. Setting Disconnected arms the listener made in
  // start, which loads again on the change to Connected.
  if (code == 0) {
    Helpers::initializingStatus().Value(std::string(InitializingStatus::Disconnected));
    // No products means that the session has no catalogue to show yet, so the dialog gets a retry.
    // With products the menu can go on with the earlier data and the dialog just informs.
    if (Session().Products.empty()) {
      engine::Weak<HomeController> self(this);
      MessageController::ShowCheckInternetConnection([self] {
        if (HomeController* home = self.get()) home->GetGameInfo();
      });
    } else {
      MessageController::ShowCheckInternetConnection();
    }
    return;
  }
  // 401 is the HTTP answer for a request without valid credentials. The stored account is of no
  // more use, so the session is reset and the player returns to the welcome scene.
  if (code == 401) {
    ClearDB();
    return;
  }
  PlatformServices::Analytics().error_event(platform::analytics::ErrorSeverity::Critical,
                                            "Game Initializing failed: " + std::to_string(code) + " " + error);
  // The alert cannot be closed and its one button quits, because there is no way on without the
  // game information.
  MessageController::ShowAlertDialog(std::string(InitialErrorTitle), std::string(InitialErrorText),
                                     ButtonDetails(std::string(ExitButton), Quit), nullptr,
                                     DialogShowType::ImmediatelyAboveOthers, /*canClose=*/false);
}

void HomeController::SetCustomDimensions() {
  // Reads the session, so it must run after the reply was taken in. The level goes out as a number
  // in text, the coins only as a bucket: 250 coins are sent as "Between 100 and 1,000".
  auto& analytics = PlatformServices::Analytics();
  analytics.set_custom_dimension(2, std::to_string(Session().user.level));
  analytics.set_custom_dimension(3, CoinBucket(Session().user.coin));
}

void HomeController::HideLoading() {
  // There are two separate displays to end, the page's own spinner and the shared loading overlay;
  // either may be showing.
  if (loadingSpinner) loadingSpinner->set_active(false);
  MorvaneEssentials::LoadingController::Hide();
}

// --- version check ---

void HomeController::CheckLastVersion() {
  const std::string appVersion = Settings::ClientSettings::Current().appVersion;
  // Neither callback touches the page, so they capture no reference to it and the alert can still
  // appear after the page is gone.
  Api::ServerApi::GetLastVersion(
      this, appVersion,
      [appVersion](std::int64_t, Models::VersionModel reply) {
        const std::string version = reply.versionNumber.value_or("");
        // The versions are compared as text, with no sense of newer or older: a reply that differs
        // from the running version in one character goes on to the alert.
        if (version == appVersion) return;
        const std::string description = reply.description.value_or("");
        const std::string link = StoreLink();
        std::vector<ButtonDetails> buttons;
        // The dialog stays open after the store is opened, so a player who comes back from the
        // store without updating still faces it.
        buttons.emplace_back(std::string(UpdateButton), [link] { OpenAddress(link); }, /*closeDialog=*/false);
        // A mandatory update has no way past it: no "not now" button, no closing, and no look at
        // the date, so it returns with each check.
        if (reply.mandatory) {
          buttons.emplace_back(std::string(QuitGameButton), Quit, /*closeDialog=*/false);
          MessageController::ShowAlertDialog(
              std::string(UpdateTitle),
              std::string(NewVersionOf) + std::string(ProjectName) + std::string(MandatoryUpdateText) + description,
              std::move(buttons), nullptr, DialogShowType::ImmediatelyAboveOthers, /*canClose=*/false);
          return;
        }
        auto& local = Session().localData;
        const std::string today = TodayText();
        // An optional update is offered once a day. Shown on "3/4/2026", it is skipped for the
        // rest of that day and offered again when the date text differs.
        if (local.lastDateOfShowingUpdateDialog.value_or("") == today) return;
        // The empty function gives this button no action of its own; declining leaves no trace
        // beyond the date stored below.
        buttons.emplace_back(std::string(NotNowButton), Models::Function{});
        MessageController::ShowAlertDialog(
            std::string(UpdateTitle),
            std::string(NewVersionOf) + std::string(ProjectName) + std::string(OptionalUpdateText) + description,
            std::move(buttons), nullptr, DialogShowType::ImmediatelyAboveOthers, /*canClose=*/true);
        local.lastDateOfShowingUpdateDialog = today;
        SaveSession();
      },
      [](std::int64_t, std::string error, std::optional<Models::KavloModel>) {
        engine::Log::error("Retrofit Error On GetLastVersion:" + error);
      });
}

// --- the player's card and the shortcuts ---

void HomeController::SetProfileInformation() {
  // Works from the session alone and sends no request, so it can be called again whenever the user
  // data changes. Labels missing from the scene are skipped.
  const auto& user = Session().user;
  // A guest without a name keeps the card's own word for a guest.
  if (playerName && !user.username.value_or("").empty()) playerName->set_text(*user.username);
  if (avatar)
    if (auto* view = avatar->get_component<AvatarController>()) view->setAvatarItems(user.avatar);
  if (playerrank) playerrank->set_text(std::to_string(user.rank));
  if (playerscore) playerscore->set_text(Whole(user.score));
}

void HomeController::GetUserRanking() {
  engine::Weak<HomeController> self(this);
  Api::ServerApi::GetUserRank(
      this,
      [self](std::int64_t, Models::UserModel reply) {
        // Only the two ranks are copied, which leaves the token, coins and other fields of the
        // session's user as they were. The session is updated and saved even when the page is
        // gone; just the redraw needs it.
        auto& user = Session().user;
        user.rank = reply.rank;
        user.weeklyRank = reply.weeklyRank;
        SaveSession();
        if (HomeController* home = self.get()) home->SetProfileInformation();
      },
      [](std::int64_t, std::string error, std::optional<Models::KavloModel>) {
        MessageController::ShowCheckInternetConnection();
        engine::Log::error("Retrofit Error On GetUserRanking:" + error);
      });
}

void HomeController::UpdateMenuItems() {
  const auto& data = Session();
  // Either condition is enough: 3 started games at level 1 show the shortcuts, 2 games at level 2
  // do not. The count agrees with the 3 games NextTutorialKey asks for, so the ranking hint finds
  // its button visible.
  const bool seasoned = data.localData.NumberOfStartedGames > 2 || data.user.level > 2;
  for (engine::ui::Button* button : {shopButton, rankingButton, messagesButton})
    if (button) button->node().set_active(seasoned);
}

// The amount is added to the score, so a negative one lowers it. Being static, it also works with
// no home page loaded: the session is changed and saved and just the label is left out.
void HomeController::UpdateScore(float amount) {
  auto& user = Session().user;
  user.score += amount;
  SaveSession();
  if (HomeController* home = Instance(); home && home->playerscore) home->playerscore->set_text(Whole(user.score));
}

// --- play ---

void HomeController::CheckEntry() {
  // A balance equal to the fee is enough: with a fee of 50, 50 coins enter and 49 do not. This is
  // only a check, and no coins are taken here.
  if (Session().user.coin < Session().config.JoinGameFee) {
    MessageController::ShowNotEnoughCoin(std::string(NotEnoughCoinEvent) + RoomToJoin(), true);
    return;
  }
  LoadMatchMaking();
  // The banner goes only on the way into matchmaking; a refused entry leaves it on the home page.
  ADController::HideBanner();
}

void HomeController::LoadMatchMaking() {
  if (matchMakingPage) matchMakingPage->Load();
}

void HomeController::CreateNewGame() { CheckEntry(); }

void HomeController::GoToRanking(bool weekly) {
  MenuController* menu = MenuController::Instance();
  // The menu runs the routine when there is one, otherwise this page does. The casts give both
  // branches the same type, which the conditional expression needs to yield a reference.
  engine::Component& host = menu ? static_cast<engine::Component&>(*menu) : static_cast<engine::Component&>(*this);
  // The weekly tab is on the ranking page, which the shortcut opens first.
  host.start_routine(ClickAfter(engine::Weak<engine::ui::Button>(rankingButton),
                                engine::Weak<engine::ui::Button>(weekly ? btnWeeklyRankingTab : nullptr)));
}

engine::Routine HomeController::ClickAfter(engine::Weak<engine::ui::Button> button, engine::Weak<engine::ui::Button> then) {
  // The buttons may be destroyed during the wait, so they are held weakly and looked up only
  // afterwards. The second press follows the first with no wait, so pressing the first must bring
  // up its page at once. An empty second reference is skipped.
  co_await engine::wait_seconds(0.5);
  if (engine::ui::Button* b = button.get()) b->press();
  if (engine::ui::Button* b = then.get()) b->press();
}

engine::Routine HomeController::HideLoadingAfter(double seconds) {
  // Static and without a page reference, since the overlay it hides is shared. OnClickInsta passes
  // 31 seconds: two tries of 15 make 30, with one second to spare.
  co_await engine::wait_seconds(seconds);
  MorvaneEssentials::LoadingController::Hide();
}

// --- leaving ---

void HomeController::Exit() {
  UiNavigationManager::NavigationItem* dialog = DialogOn(exitDialog);
  // A second exit request while the dialog is on screen is ignored, so it is not loaded twice.
  if (!dialog || exitDialog->active_in_hierarchy()) return;
  // Asks for the advert once more in case the request made at start brought none; it returns at
  // once when one has loaded.
  RequestNativeAd();
  dialog->Load();
}

void HomeController::CloseExitDialog() {
  if (UiNavigationManager::NavigationItem* dialog = DialogOn(exitDialog)) dialog->Unload();
}

void HomeController::ApplicationQuit() { Quit(); }

void HomeController::ClearDB() {
  // The status is taken back before the scene changes. Left at Initialized, the next menu start
  // would skip loading and show the emptied session as current.
  Helpers::initializingStatus().Value(std::string(InitializingStatus::NotStarted));
  DataManager::ResetDb();
  UiNavigationManager::NavigationManager::LoadScene(std::string(WelcomeScene), engine::LoadMode::Single, {}, false);
}

void HomeController::UpdateGame(const std::string& link) { OpenAddress(link); }

void HomeController::ChangeScene(const std::string& scene) {
  UiNavigationManager::NavigationManager::LoadScene(scene, engine::LoadMode::Single, {}, false);
}

// --- adverts ---

void HomeController::RequestNativeAd() {
  // The flag is set by the callback, not by the request, so a call made before the advert arrives
  // asks again and replaces nativeAd.
  if (nativeAdLoaded) return;
  try {
    engine::Weak<HomeController> self(this);
    nativeAd = ADController::ShowNativeAd(ADController::ExitDialogPlacement, ADController::ExitDialog, [self] {
      if (HomeController* home = self.get()) home->OnNativeAdLoaded();
    });
  } catch (const std::exception& e) {
    engine::Log::exception(e, "native advert");
  }
}

void HomeController::OnNativeAdLoaded() {
  nativeAdLoaded = true;
  // The slot is filled by child position: 0 icon, 1 headline, 2 description, 3 large picture, and
  // 4 what stands there until an advert comes. With fewer than five children nothing is filled, so
  // the order in the scene must match.
  if (!objExitAD || !nativeAd || objExitAD->child_count() < 5) return;
  ShowPicture(objExitAD->child(0), nativeAd->icon_picture());
  SetText(objExitAD->child(1), nativeAd->headline());
  SetText(objExitAD->child(2), nativeAd->description());
  ShowPicture(objExitAD->child(3), nativeAd->large_picture());
  for (int i = 0; i < 4; ++i) objExitAD->child(i).set_active(true);
  objExitAD->child(4).set_active(false);
  if (auto* tap = objExitAD->get_component<engine::ui::Button>()) {
    // The button holds the advert weakly, so it does not keep one alive that nativeAd has let go;
    // a tap then records nothing.
    std::weak_ptr<platform::adverts::NativeAdvert> advert = nativeAd;
    // Earlier handlers are removed first, otherwise a second advert would make one tap count more
    // than once.
    tap->on_click.clear();
    tap->on_click.connect([advert] {
      if (auto a = advert.lock()) a->record_click();
    });
  }
}

void HomeController::ShowBanner() {
  try {
    // The first call requests the banner by its placement, later ones just show it again. The flag
    // is set after the request, so a request that throws is tried anew by the next call.
    if (_bannerAdLoaded) {
      ADController::ShowBanner();
      return;
    }
    ADController::ShowBannerAd(ADController::MainMenuBottomPlacement);
    _bannerAdLoaded = true;
  } catch (const std::exception& e) {
    engine::Log::exception(e, "banner advert");
  }
}

void HomeController::ShowChallengeOrHouseAdvert() {
  // An id of 0 stands for no challenge.
  const bool hasChallenge = Session().challenge.id != 0;
  // The card is refreshed in both cases, so it is also updated when the session no longer has a
  // challenge. The house advert takes the place only then.
  if (challengeController) challengeController->setChallengeCardProperties();
  if (hasChallenge) {
    if (ADNative) ADNative->set_active(false);
    return;
  }
  ShowHouseAdvert();
}

void HomeController::ShowHouseAdvert() {
  if (!ADNative) return;
  const auto& config = Session().config;
  const std::string picture = config.NativeUrl.value_or("");
  // The picture decides whether the advert shows: with an empty address the node is hidden and
  // neither image nor link is set.
  ADNative->set_active(!picture.empty());
  if (picture.empty()) return;
  if (ADNative->child_count() > 0)
    if (auto* image = ADNative->child(0).get_component<engine::ui::Image>()) {
      // Clear until the picture comes, then faded in to opaque and untinted.
      image->color = engine::Color{};
      client::RemoteImage::show(*image, picture, 0.5f);
    }
  if (auto* tap = ADNative->get_component<engine::ui::Button>()) {
    const std::string link = config.NativeLink.value_or("");
    // This runs again with each load of the game information, so the old handler is removed to
    // keep one tap from opening several links. The new one holds its own copy of the link, since
    // the config can be replaced later.
    tap->on_click.clear();
    tap->on_click.connect([link] { OpenAddress(link); });
  }
}

// --- forms ---

void HomeController::ShowAgeDialog() {
  if (UiNavigationManager::NavigationItem* dialog = DialogOn(age_dialog)) dialog->Load();
}

void HomeController::OnClickAge(const std::string& Ageslct) {
  MenuController* menu = MenuController::Instance();
  if (!menu) return;
  engine::Weak<HomeController> self(this);
  // The session takes the new range only in the callback, so nothing changes locally until the
  // menu reports back.
  menu->UpdateUserInfo({{"age_range", Ageslct}}, [self, Ageslct] {
    try {
      // "3" is stored as 3. stoi throws both for text without a leading number and for one too
      // large; the session then keeps its old range, and the dialog still closes.
      Session().user.ageRange = std::stoi(Ageslct);
    } catch (const std::exception&) {
      engine::Log::warning("HomeController: age range \"" + Ageslct + "\" is not a number");
    }
    SaveSession();
    if (HomeController* home = self.get())
      if (UiNavigationManager::NavigationItem* dialog = DialogOn(home->age_dialog)) dialog->Unload();
  });
}

void HomeController::OnClickInsta() {
  const std::string name = inputInsta ? inputInsta->text() : std::string();
  // An empty name ends here with a message, before the overlay is shown or a request is made.
  if (name.empty()) {
    MessageController::ShowToast(EmptyInstagram, 3);
    return;
  }
  MenuController* menu = MenuController::Instance();
  // Tested before the overlay is shown, because without a menu no request would be sent and there
  // would be no reply to hide it.
  if (!menu) return;
  MorvaneEssentials::LoadingController::Show();
  engine::Weak<HomeController> self(this);
  menu->UpdateUserInfo({{"insta_id", name}}, [self] {
    MorvaneEssentials::LoadingController::Hide();
    if (HomeController* home = self.get())
      if (UiNavigationManager::NavigationItem* dialog = DialogOn(home->eventRewardsDialog)) dialog->Unload();
  });
  // A refusal is only logged by the menu: the overlay goes after the longest a reply can take.
  start_routine(HideLoadingAfter(kLongestReplySeconds));
}

void HomeController::SelectAvatar(std::int32_t id) {
  // The choice is only remembered on this page, and the view moves from the avatar to the colour
  // step; neither the session nor the back end is told here.
  avatarID = id;
  if (avatarPicker) avatarPicker->set_active(false);
  if (colorPicker) colorPicker->set_active(true);
}

void HomeController::SenClickToGameAna(const std::string& Name) { Helpers::AnalyticsHelper::DesignEvent(Name); }

// --- guided hints ---

void HomeController::showTutorial() {
  // The hint states come from the device's preferences while the game count comes from the
  // session. The key is kept even when no hint can be shown below.
  offeredTutorial = std::string(NextTutorialKey(engine::Preferences::device(), Session().localData.NumberOfStartedGames));
  if (offeredTutorial.empty() || !tutorialController) return;
  engine::Node* target = nullptr;
  if (offeredTutorial == PreferenceKeys::Ranking && rankingButton) target = &rankingButton->node();
  if (offeredTutorial == PreferenceKeys::FreeCoin && shopButton) target = &shopButton->node();
  if (offeredTutorial == PreferenceKeys::ChangeName && playerName) target = &playerName->node();
  if (offeredTutorial == PreferenceKeys::ChangeAvatar && chageAvatarButton) target = &chageAvatarButton->node();
  // A hint can point only at something on screen. When its target is missing or hidden nothing is
  // shown, and since this method writes no hint state, the same hint stays due for the next call.
  if (!target || !target->active_in_hierarchy()) return;
  try {
    tutorialController->ShowTutorial(container, target, TutorialControllerOld::Type::OptionalClick, offeredTutorial,
                                     {}, true, 0, {}, 0.7f);
  } catch (const std::exception& e) {
    engine::Log::exception(e, "home hint");
  }
}

void HomeController::reflect(engine::Reflection<HomeController>& r) {
  // The texts are the names the scene binds to, so they have to change together with it,
  // "chageAvatarButton" included. The bound methods take no arguments, which is why "GoToRanking"
  // leads to GoToAllRanking and each age range has a method of its own.
  r.field("container", &HomeController::container)
      .field("loadingSpinner", &HomeController::loadingSpinner)
      .field("avatarPicker", &HomeController::avatarPicker)
      .field("colorPicker", &HomeController::colorPicker)
      .field("exitDialog", &HomeController::exitDialog)
      .field("age_dialog", &HomeController::age_dialog)
      .field("tutorialController", &HomeController::tutorialController)
      .field("objExitAD", &HomeController::objExitAD)
      .field("ADNative", &HomeController::ADNative)
      .field("avatar", &HomeController::avatar)
      .field("playerName", &HomeController::playerName)
      .field("playerrank", &HomeController::playerrank)
      .field("playerscore", &HomeController::playerscore)
      .field("btnWeeklyRankingTab", &HomeController::btnWeeklyRankingTab)
      .field("rankingButton", &HomeController::rankingButton)
      .field("shopButton", &HomeController::shopButton)
      .field("chageAvatarButton", &HomeController::chageAvatarButton)
      .field("messagesButton", &HomeController::messagesButton)
      .field("playButton", &HomeController::playButton)
      .field("matchMakingPage", &HomeController::matchMakingPage)
      .field("challengeController", &HomeController::challengeController)
      .field("eventRewardsDialog", &HomeController::eventRewardsDialog)
      .field("inputInsta", &HomeController::inputInsta)
      .method("showTutorial", &HomeController::showTutorial)
      .method("LoadMatchMaking", &HomeController::LoadMatchMaking)
      .method("CheckEntry", &HomeController::CheckEntry)
      .method("CreateNewGame", &HomeController::CreateNewGame)
      .method("RefreshMenu", &HomeController::RefreshMenu)
      .method("GoToRanking", &HomeController::GoToAllRanking)
      .method("GoToWeeklyRanking", &HomeController::GoToWeeklyRanking)
      .method("Exit", &HomeController::Exit)
      .method("CloseExitDialog", &HomeController::CloseExitDialog)
      .method("ApplicationQuit", &HomeController::ApplicationQuit)
      .method("ShowAgeDialog", &HomeController::ShowAgeDialog)
      .method("OnClickInsta", &HomeController::OnClickInsta)
      .method("ChooseAge1", &HomeController::ChooseAge1)
      .method("ChooseAge2", &HomeController::ChooseAge2)
      .method("ChooseAge3", &HomeController::ChooseAge3)
      .method("ChooseAge4", &HomeController::ChooseAge4);
}

}  // namespace Kavlo::Controllers
