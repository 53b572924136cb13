#pragma once
// The pens tab: a recycling list of every pen of the game, and the buy, recharge and select
// flows of its rows. Requests run on the persistent routine host, so they finish (and the pen
// is granted) even when the page closes meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/models/KavloModel.h"
#include "backend/models/ProductModel.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/ui/recycling_list.h"
#include "menu/pens/PencileScrollerCellView.h"

namespace Project::Game::Scripts {
class PensCatalog;
}

namespace Controllers::Scrollers {

class PencileScrollerListView : public engine::Component, public engine::ui::ListDataSource {
 public:
  static constexpr float RowHeight = 240;
  static constexpr float JumpSeconds = 1;
  static constexpr const char* BoughtToast = "قلم با موفقیت خریداری شد ";
  static constexpr const char* SelectedToast = "قلم با موفقیت برای شما ثبت شد ";
  static constexpr const char* BuyErrorLog = "Err in buy Item for user:";
  static constexpr const char* SelectErrorLog = "Err in set avatar for user:";
  // How the back end says the coins were short: a 202 purchase reply, a recharge error's detail.
  static constexpr std::string_view NotEnoughCoinStatus = "not_enough_coin";
  static constexpr std::string_view NotEnoughCoinDetail = "coins";

  std::shared_ptr<const engine::Prefab> pensSO;
  engine::ui::RecyclingList* scroller = nullptr;
  PencileScrollerCellView* cellTemplate = nullptr;

  // Shows `data`; with a pen index, glides to it and clears the shop's chargePenIndex.
  void RenderList(const std::vector<Kavlo::Models::ProductModel>& data, std::int32_t penIndex);
  void onBuyItemClick(std::int32_t itemId, std::int32_t pencilIndex, std::int32_t price, std::int32_t buyType,
                      bool isBuy);
  void onSelectItemClick(const Kavlo::Models::ProductModel& p, std::int32_t pencilIndex);
  void buyItem(std::int32_t itemId, std::int32_t index, bool isBuy, std::function<void()> onSuccess);

  int number_of_cells(engine::ui::RecyclingList& list) override;
  float cell_size(engine::ui::RecyclingList& list, int data_index) override;
  engine::ui::CellView& cell_view(engine::ui::RecyclingList& list, int data_index, int cell_index) override;

  void awake() override;
  static void reflect(engine::Reflection<PencileScrollerListView>& r);

 private:
  // The session's pens again, jumping at once to `index`.
  void Reload(std::int32_t index);
  void JumpTo(std::int32_t index, float seconds);
  // The back end's reason as a toast, and its coin count when coins were short.
  static void ShowRefusal(const Kavlo::Models::KavloModel& reply);

  std::vector<Kavlo::Models::ProductModel> _data;
  const Project::Game::Scripts::PensCatalog* _catalog = nullptr;
};

}  // namespace Controllers::Scrollers
