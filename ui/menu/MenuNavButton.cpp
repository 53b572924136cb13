/*
 * Connects a tap to ChangePage and recolours the tab from ShownPage on every late update, so a tab
 * needs no message when a page opens or closes by another route.
 */
#include "ui/menu/MenuNavButton.h"

#include "engine/ui/widgets.h"

namespace Project::Menu::Common {

void MenuNavButton::start() {
  // Kept opaque, since late_update changes only the alpha: 1 when shown, 0 otherwise.
  if (highlight) _highlightColor = highlight->color.with_alpha(1);
  if (auto* button = get_component<engine::ui::Button>())
    button->on_click.connect([this] { MenuController::ChangePage(page); }, this);
}

void MenuNavButton::on_destroy() {
  // The click handler captures this, so it must not outlive the component.
  if (auto* button = get_component<engine::ui::Button>()) button->on_click.disconnect_owner(this);
}

void MenuNavButton::late_update() {
  const bool shown = MenuController::ShownPage() == page;
  if (icon) icon->color = shown ? shownIconColor : idleColor;
  if (label) label->color = shown ? shownLabelColor : idleColor;
  if (highlight) highlight->color = _highlightColor.with_alpha(shown ? 1.f : 0.f);
}

void MenuNavButton::reflect(engine::Reflection<MenuNavButton>& r) {
  r.field("page", &MenuNavButton::page)
      .field("icon", &MenuNavButton::icon)
      .field("label", &MenuNavButton::label)
      .field("highlight", &MenuNavButton::highlight)
      .field("idleColor", &MenuNavButton::idleColor)
      .field("shownIconColor", &MenuNavButton::shownIconColor)
      .field("shownLabelColor", &MenuNavButton::shownLabelColor);
}

}  // namespace Project::Menu::Common
