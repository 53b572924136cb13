#pragma once
// One tab of the menu's bottom navigation: a tap shows its main page, and the tab lights up
// while that page is the one the player sees.
#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "ui/menu/MenuController.h"

namespace Project::Menu::Common {

class MenuNavButton : public engine::Component {
 public:
  MenuPage page = MenuPage::Home;
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* label = nullptr;
  engine::ui::Graphic* highlight = nullptr;  // drawn behind the icon of the shown tab
  engine::Color idleColor = engine::Color::rgb(0xb3acd1);
  engine::Color shownIconColor = engine::Color::white();
  engine::Color shownLabelColor = engine::Color::rgb(0x5b3fd1);

  void start() override;
  void on_destroy() override;
  void late_update() override;

  static void reflect(engine::Reflection<MenuNavButton>& r);

 private:
  engine::Color _highlightColor;
};

}  // namespace Project::Menu::Common
