#include "ui/menu/MenuComponents.h"

#include "engine/core/component_type.h"
#include "menu/home/HomeController.h"
#include "menu/levelroad/LevelRewardScrollCell.h"
#include "menu/shop/ShopController.h"
#include "ui/menu/ButtonAnimations.h"
#include "ui/menu/HomeAnimation.h"
#include "ui/menu/MenuController.h"
#include "ui/menu/MenuNavButton.h"
#include "ui/menu/MyScrollView.h"
#include "ui/menu/SettingController.h"
#include "ui/menu/SliderHandler.h"
#include "ui/menu/TabViewScroll.h"

namespace Project::Menu::Common {

void RegisterMenuComponents() {
  engine::register_component<MenuController>("MenuController");
  engine::register_component<MenuNavButton>("MenuNavButton");
  engine::register_component<Kavlo::Controllers::SettingController>("SettingController");
  engine::register_component<Kavlo::Controllers::HomeAnimation>("HomeAnimation");
  engine::register_component<IL_TabView::TabViewScroll>("TabViewScroll");
  engine::register_component<Kavlo::Controllers::ButtonAnimations>("ButtonAnimations");
  engine::register_component<Kavlo::Controllers::MyScrollView>("MyScrollView");
  engine::register_component<Kavlo::Controllers::SliderHandler>("SliderHandler");
  engine::register_component<Controllers::Scrollers::LevelRewardScrollCell>("LevelRewardScrollCell");
  engine::register_component<Kavlo::Controllers::HomeController>("HomeController");
  engine::register_component<Kavlo::Controllers::ShopController>("ShopController");
}

}  // namespace Project::Menu::Common
