#pragma once
// The shop's card components: a product card of a group list, and a prize cell of the invite
// dialog. They only hold the scene's references; the shop fills them.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class ShopProductCard : public engine::Component {
 public:
  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* priceText = nullptr;
  engine::ui::Image* picture = nullptr;
  engine::Node* ribbon = nullptr;
  engine::ui::Text* ribbonText = nullptr;
  engine::ui::Button* button = nullptr;

  static void reflect(engine::Reflection<ShopProductCard>& r) {
    r.field("titleText", &ShopProductCard::titleText)
        .field("priceText", &ShopProductCard::priceText)
        .field("picture", &ShopProductCard::picture)
        .field("ribbon", &ShopProductCard::ribbon)
        .field("ribbonText", &ShopProductCard::ribbonText)
        .field("button", &ShopProductCard::button);
  }
};

class InvitePrizeCell : public engine::Component {
 public:
  engine::ui::Text* title = nullptr;
  engine::ui::Text* prize = nullptr;
  engine::Node* doneMark = nullptr;

  static void reflect(engine::Reflection<InvitePrizeCell>& r) {
    r.field("title", &InvitePrizeCell::title)
        .field("prize", &InvitePrizeCell::prize)
        .field("doneMark", &InvitePrizeCell::doneMark);
  }
};

}  // namespace Kavlo::Controllers
