#pragma once
// One row of the pens tab: the pen in its colour with its charge, and what can be done with it
// (select, buy, recharge) — or, with `isSelectedPen`, the pen in use above the list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/models/ProductModel.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace Project::Game::Scripts {
class PensCatalog;
}

namespace Controllers::Scrollers {

class PencileScrollerCellView : public engine::ui::CellView {
 public:
  static constexpr const char* RechargePen = "تمدید قلم";
  static constexpr const char* UnlimitedPen = "قلم بی نهایت";
  static constexpr const char* BuyPen = "خرید قلم";
  static constexpr const char* VideoCounterKey = "showVideo_";
  static constexpr float LowChargeThreshold = 0.1f;
  static constexpr float LowChargeBar = 0.2f;

  using BuyClick = std::function<void(std::int32_t itemId, std::int32_t index, std::int32_t price, std::int32_t buyType,
                                      bool isBuy)>;
  using SelectClick = std::function<void(const Kavlo::Models::ProductModel& p, std::int32_t pencilIndex)>;

  bool isSelectedPen = false;
  engine::ui::Text* buyText = nullptr;
  engine::ui::Text* colorText = nullptr;
  engine::ui::Button* buyButton = nullptr;  // its first child holds the price label
  engine::ui::Button* selectButton = nullptr;
  engine::ui::Image* pen = nullptr;  // the charge bar (filled image)
  std::vector<engine::ui::Image*> penImages;
  std::shared_ptr<const engine::Prefab> pensSO;
  engine::Node* checkPen = nullptr;
  engine::Node* lockPen = nullptr;
  engine::Node* tagFlag = nullptr;

  BuyClick onBuyItemClick;
  SelectClick onSelectItemClick;
  // The catalogue the pictures come from (the list's, or this view's own copy of pensSO).
  const Project::Game::Scripts::PensCatalog* catalog = nullptr;

  void SetData(const Kavlo::Models::ProductModel& data, std::int32_t index);
  // The bar's fill for a charge: the ratio above 0.1, else 0.2; 1 for unlimited pens.
  static float ChargeFill(const Kavlo::Models::ProductModel& data);
  // The buy button's label: "1/3<sprite=0>" for videos, "120<sprite=1>" for coins.
  static std::string PriceLabel(std::int32_t penId, std::int32_t buyType, std::int32_t value);
  static std::string VideoKey(std::int32_t penId) { return VideoCounterKey + std::to_string(penId); }

  void start() override;
  static void reflect(engine::Reflection<PencileScrollerCellView>& r);

 private:
  void SetPictures(std::int32_t penType, std::int32_t color);
  void SetupBuyButton(const Kavlo::Models::ProductModel& data, std::int32_t index, std::int32_t buyType,
                      std::int32_t value, bool isBuy);
};

}  // namespace Controllers::Scrollers
