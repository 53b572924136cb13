/*
 * Gathers the registration of the menu's component types in one function, and connects pages that
 * need one another. Types registered one by one come first, then each area's own function adds its
 * group, and last come the hooks. Through the hooks the ranking and challenge pages can open a
 * profile without calling the profile page's controller themselves.
 */
#include "ui/menu/MenuComponents.h"

#include "app/accounts/AccountComponents.h"
#include "app/images/RemoteImage.h"
#include "drawing/Registration.h"
#include "drawing/tutorial/TutorialControllerOld.h"
#include "engine/core/component_type.h"
#include "match/MatchComponents.h"
#include "menu/adverts/AdvertComponents.h"
#include "menu/avatars/AvatarComponents.h"
#include "menu/challenges/ChallengeComponents.h"
#include "menu/challenges/ChallengeController.h"
#include "menu/home/HomeComponents.h"
#include "menu/levelroad/LevelRewardScrollCell.h"
#include "menu/levelroad/LevelRewardsScrollerListView.h"
#include "menu/minigames/GameCardComponents.h"
#include "menu/minigames/MiniGamesComponents.h"
#include "menu/ranking/RankingComponents.h"
#include "menu/rooms/RoomCardController.h"
#include "menu/rooms/RoomsController.h"
#include "menu/shop/ShopController.h"
#include "ui/menu/ButtonAnimations.h"
#include "ui/menu/HomeAnimation.h"
#include "ui/menu/MenuController.h"
#include "ui/menu/MenuNavButton.h"
#include "ui/menu/MyScrollView.h"
#include "ui/menu/SettingController.h"
#include "menu/levelroad/SliderHandler.h"
#include "menu/medals/MedalController.h"
#include "menu/profiles/PersonalPageController.h"
#include "menu/profiles/ProfileComponents.h"
#include "menu/ranking/ProfileOpener.h"
#include "ui/menu/TabViewScroll.h"
#include "ui/dialogs/MessageController.h"

namespace Project::Menu::Common {

// Creates no component itself; it only pairs types with names and hands over callbacks. A new menu
// component needs a line here or in the function of its area.
void RegisterMenuComponents() {
  // The name is a plain string, separate from the C++ type: renaming a class does not change it,
  // so the two have to be kept in step by hand.
  engine::register_component<MenuController>("MenuController");
  engine::register_component<MenuNavButton>("MenuNavButton");
  engine::register_component<Kavlo::Controllers::SettingController>("SettingController");
  engine::register_component<Kavlo::Controllers::HomeAnimation>("HomeAnimation");
  engine::register_component<IL_TabView::TabViewScroll>("TabViewScroll");
  engine::register_component<Kavlo::Controllers::ButtonAnimations>("ButtonAnimations");
  engine::register_component<Kavlo::Controllers::MyScrollView>("MyScrollView");
  engine::register_component<Kavlo::Controllers::SliderHandler>("SliderHandler");
  // Controllers without a leading :: is looked up from this namespace outward, whereas the later
  // calls written ::Controllers start at the global one. Keep the difference when moving lines.
  engine::register_component<Controllers::Scrollers::LevelRewardScrollCell>("LevelRewardScrollCell");
  engine::register_component<Controllers::Scrollers::LevelRewardsScrollerListView>("LevelRewardsScrollerListView");
  engine::register_component<Kavlo::Controllers::RoomsController>("RoomsController");
  engine::register_component<Kavlo::Controllers::RoomCardController>("RoomCardController");
  // The road's pen pictures come from the pen catalogue; room and road pictures by address.
  drawing::RegisterComponents();
  // From here on the areas register their own groups, so the single types behind these calls are
  // listed in their own sources.
  Project::Game::Scripts::RegisterMatchComponents();
  client::register_image_components();
  Kavlo::Controllers::RegisterHomeComponents();
  Kavlo::Controllers::Menu::RegisterChallengeComponents();
  Kavlo::Controllers::RegisterShopComponents();
  Kavlo::Controllers::RegisterAdvertComponents();
  Kavlo::Controllers::RegisterRankingComponents();
  Kavlo::Controllers::RegisterTutorialComponents();
  Kavlo::Controllers::RegisterAvatarComponents();
  // The profile area's account forms.
  Project::EditProfile::RegisterAccountComponents();
  ::Controllers::RegisterGameCardComponents();
  Kavlo::Controllers::RegisterMiniGamesComponents();
  ::Controllers::RegisterMedalComponents();
  Kavlo::Controllers::RegisterProfileComponents();
  // The ranking and challenge pages open profiles through the menu's profile dialog.
  const auto openProfile = [](std::int32_t userId, const std::string& fromWhere) {
    // The controller is looked up at each call, not when the hook is set, so a profile page that
    // appears later is still found. While there is none, the request does nothing.
    if (auto* profile = Kavlo::Controllers::PersonalPageController::Instance())
      profile->OpenProfileDialog(userId, fromWhere);
  };
  // The lambda captures nothing, so both pages can keep it without any concern for lifetime, and
  // both open profiles in the same way.
  Kavlo::Controllers::UseRankingProfileOpener(openProfile);
  Kavlo::Controllers::Menu::ChallengeController::UseProfileOpener(openProfile);
  Kavlo::Controllers::MessageController::UseShopPageOpener(
      [] { MenuController::ChangePage(MenuPage::Shop); });
}

}  // namespace Project::Menu::Common
