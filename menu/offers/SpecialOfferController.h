#pragma once
// One special offer's card at the top of the shop: a money bundle of coins, avatar items and
// pens, bought through the same store flow as the coin packs.
#include <cstdint>
#include <functional>

#include "backend/models/ProductModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class SpecialOfferController : public engine::Component {
 public:
  static constexpr float ImageFadeSeconds = 0.5f;

  engine::ui::Text* offerName = nullptr;
  engine::ui::Text* price = nullptr;
  engine::ui::Text* flag = nullptr;  // its parent node is the ribbon
  engine::ui::Image* bannerImage = nullptr;
  engine::ui::Button* button = nullptr;

  // Fills the card; a tap selects the offer as an "item_pack" and calls `onClick` with its id.
  void SetSpecialOfferData(const Kavlo::Models::ProductModel& data, std::function<void(std::int32_t)> onClick);

  static void reflect(engine::Reflection<SpecialOfferController>& r);
};

}  // namespace Kavlo::Controllers
