#pragma once
// The desktop's drawing of the emulated store's purchase sheet, as the store app slides it up
// over the game: the product, its price, pay and cancel. The store decides the outcome; the
// sheet only shows what is being bought and forwards the tap.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class PurchaseSheet : public engine::Component {
 public:
  static constexpr std::string_view Template = "Common/StoreSheet";
  static constexpr std::string_view BazaarName = "کافه بازار";
  static constexpr std::string_view MyketName = "مایکت";

  engine::ui::Text* storeName = nullptr;
  engine::ui::Text* productTitle = nullptr;
  engine::ui::Text* priceText = nullptr;
  engine::ui::Button* payButton = nullptr;
  engine::ui::Button* cancelButton = nullptr;
  std::string market = "bazar";

  // Opens the sheet of `market`'s emulated store for `productId` over everything.
  static PurchaseSheet* Open(std::string_view market, const std::string& productId);

  void Pay();
  void Cancel();

  static void reflect(engine::Reflection<PurchaseSheet>& r);
};

}  // namespace Kavlo::Controllers
