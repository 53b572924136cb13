/*
 * Feeds the recycling list with pens and carries out the taps of its rows. A tap reaches
 * onBuyItemClick or onSelectItemClick; buying goes through a rewarded video or a coin check to
 * buyItem, which sends the request and, on success, also selects the pen. Replies change the
 * session's data and save it first, then Reload copies the pens back into the rows. The replies
 * hold only a weak reference to the list, so session changes are made whether or not it still
 * exists.
 */
#include "menu/pens/PencileScrollerListView.h"

#include <algorithm>
#include <utility>

#include "backend/api/ServerApi.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/helpers/RequestHost.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "match/PensCatalog.h"
#include "menu/adverts/ADController.h"
#include "menu/shop/ShopController.h"
#include "menu/topbar/TopBarController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"

namespace Controllers::Scrollers {

using Kavlo::Controllers::ADController;
using Kavlo::Controllers::MessageController;
using Kavlo::Controllers::ShopController;
using Kavlo::Controllers::TopBarController;
using Kavlo::Models::ProductModel;
using MorvaneEssentials::LoadingController;
using Project::Common::Controllers::DataManager;

void PencileScrollerListView::reflect(engine::Reflection<PencileScrollerListView>& r) {
  r.field("pensSO", &PencileScrollerListView::pensSO)
      .field("scroller", &PencileScrollerListView::scroller)
      .field("cellTemplate", &PencileScrollerListView::cellTemplate);
}

// Instantiating the prefab may throw; _catalog then stays null and the rows skip their pictures.
void PencileScrollerListView::awake() {
  if (scroller) scroller->data_source = this;
  try {
    // The catalogue lives hidden under the list for the page's life.
    if (pensSO) {
      engine::Node& copy = pensSO->instantiate(&node());
      copy.set_active(false);
      _catalog = copy.get_component<Project::Game::Scripts::PensCatalog>();
    }
  } catch (const engine::PrefabError& error) {
    // Without the catalogue the rows lose their pictures, not their actions.
    engine::Log::exception(error, "the pens list's catalogue");
  }
}

void PencileScrollerListView::RenderList(const std::vector<ProductModel>& data, std::int32_t penIndex) {
  _data = data;
  if (scroller) scroller->reload_data();
  // An index of -1 means no pen was asked for, so the list stays where it is.
  if (penIndex != -1) {
    JumpTo(penIndex, JumpSeconds);
    ShopController::chargePenIndex = -1;
  }
}

// Reads the session again rather than patching _data, so a grant, recharge or new selection made
// there shows in the rows.
void PencileScrollerListView::Reload(std::int32_t index) {
  _data = DataManager::gameData().pencils;
  if (!scroller) return;
  // Passes the scroll position as a fraction: 300 of 1200 gives 0.25. The lower bound of 1 avoids
  // dividing by zero when there is nothing to scroll.
  scroller->reload_data(scroller->scroll_position() / std::max(1.f, scroller->scroll_size()));
  JumpTo(index, 0);
}

void PencileScrollerListView::JumpTo(std::int32_t index, float seconds) {
  // The empty case must leave here, since the clamp below needs an upper bound of at least 0. In a
  // list of 10, index 12 goes to row 9 and a negative index to row 0.
  if (!scroller || scroller->number_of_cells() == 0) return;
  const int row = std::clamp(static_cast<int>(index), 0, scroller->number_of_cells() - 1);
  scroller->jump_to_data_index(row, 0.5f, 0, true, engine::Ease::OutBack, seconds);
}

int PencileScrollerListView::number_of_cells(engine::ui::RecyclingList&) { return static_cast<int>(_data.size()); }

float PencileScrollerListView::cell_size(engine::ui::RecyclingList&, int) { return RowHeight; }

engine::ui::CellView& PencileScrollerListView::cell_view(engine::ui::RecyclingList& list, int data_index, int) {
  auto& cell = static_cast<PencileScrollerCellView&>(list.get_cell_view(*cellTemplate));
  // The catalogue has to be set before SetData, which looks up the pen's pictures at once.
  cell.catalog = _catalog;
  cell.onBuyItemClick = [this](std::int32_t id, std::int32_t index, std::int32_t price, std::int32_t buyType,
                               bool isBuy) { onBuyItemClick(id, index, price, buyType, isBuy); };
  cell.onSelectItemClick = [this](const ProductModel& p, std::int32_t index) { onSelectItemClick(p, index); };
  cell.SetData(_data[static_cast<std::size_t>(data_index)], data_index);
  cell.node().set_name("Pen " + std::to_string(_data[static_cast<std::size_t>(data_index)].id));
  return cell;
}

// Handles videos and coins; any other buy type does nothing.
void PencileScrollerListView::onBuyItemClick(std::int32_t itemId, std::int32_t pencilIndex, std::int32_t price,
                                             std::int32_t buyType, bool isBuy) {
  if (buyType == ProductModel::BuyWithVideos) {
    engine::Weak<PencileScrollerListView> self(this);
    ADController::ShowRewardedAd(
        ADController::VideoForRechargePlacement, ADController::VideoForRecharge,
        [self, itemId, pencilIndex, price, isBuy](ADController*, const platform::adverts::RewardRecord&) {
          auto& prefs = engine::Preferences::device();
          const std::string key = PencileScrollerCellView::VideoKey(itemId);
          // The count is saved before the list is checked, so a watched video still counts when
          // the page has gone. With a price of 3 and 2 already watched, this one makes 3 and
          // starts the purchase.
          const int watched = prefs.get_int(key, 0) + 1;
          prefs.set_int(key, watched);
          prefs.save();
          PencileScrollerListView* list = self.get();
          if (!list) return;
          if (watched >= price) {
            // The counter returns to zero only after the back end accepts. If the request fails,
            // the count stays at or above the price and the next video tries again.
            list->buyItem(itemId, pencilIndex, isBuy, [key] {
              auto& p = engine::Preferences::device();
              p.set_int(key, 0);
              p.save();
            });
          }
          // Redraws the row at once, since its label reads the new count from the preferences.
          list->Reload(pencilIndex);
        });
    return;
  }
  if (buyType == ProductModel::BuyWithCoins) {
    // A quick check against the session's balance before any request; a balance equal to the price
    // passes. The back end can still refuse in buyItem.
    if (DataManager::gameData().user.coin < price) {
      MessageController::ShowNotEnoughCoin("Pencil:BuyItem:NotEnoughCoin:" + std::to_string(itemId), true);
      return;
    }
    // The coins leave the top bar in the success callback, so a refused or failed request costs
    // nothing there.
    buyItem(itemId, pencilIndex, isBuy, [price, itemId] {
      TopBarController::ChangeUserResources(-price, 0, 0, "Skin", "Pencil_" + std::to_string(itemId));
    });
  }
}

// Shared by purchase and recharge. `onSuccess` settles the payment side, coins or video counter,
// and runs only on code 200.
void PencileScrollerListView::buyItem(std::int32_t itemId, std::int32_t index, bool isBuy,
                                      std::function<void()> onSuccess) {
  LoadingController::Show();
  engine::Weak<PencileScrollerListView> self(this);
  auto ok = [self, itemId, index, onSuccess = std::move(onSuccess)](std::int64_t code, Kavlo::Models::KavloModel reply) {
    LoadingController::Hide();
    if (code != 200) {
      // 202: the back end holds fewer coins than the phone showed and took none; nothing is granted.
      ShowRefusal(reply);
      engine::Log::info(std::string(BuyErrorLog) + std::to_string(code) + " " + reply.status.value_or(""));
      return;
    }
    MessageController::ShowToast(BoughtToast, 2);
    auto& data = DataManager::gameData();
    // The pointer leads into the session's own vector, so the changes below are what Save stores
    // and Reload shows. It is null when the id isn't found; the grant and the selection are then
    // skipped.
    ProductModel* pen = ProductModel::GetByID(data.pencils, itemId);
    if (pen) {
      pen->isOpen = true;
      pen->remainingCharge = pen->maxCharge;
    }
    data.Save();
    // Runs before the list is checked, so the payment is settled even if the page has closed.
    if (onSuccess) onSuccess();
    const std::string token = pen ? pen->attributionToken.value_or("") : "";
    if (PencileScrollerListView* list = self.get()) {
      list->Reload(index);
      // A pen just bought or recharged is put in use straight away, which sends a second request.
      // This needs the list to be alive.
      if (pen) list->onSelectItemClick(*pen, index);
    }
    if (!token.empty()) Kavlo::Helpers::PlatformServices::Analytics().attribution_event(token);
  };
  auto failed = [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel> reply) {
    MessageController::ShowCheckInternetConnection();
    if (reply) ShowRefusal(*reply);
    engine::Log::info(std::string(BuyErrorLog) + error);
    LoadingController::Hide();
  };
  // Falls back to this component when there is no persistent host.
  engine::Component* host = Kavlo::Helpers::PersistentRequestHost();
  if (!host) host = this;
  if (isBuy)
    Kavlo::Api::ServerApi::BuyItemWithCoins(host, itemId, std::move(ok), std::move(failed));
  else
    Kavlo::Api::ServerApi::ChargePencil(host, itemId, std::move(ok), std::move(failed));
}

// The description is shown whatever the reason. The coin count is taken over only when the status
// or the detail says coins were short, as other refusals give no cause to touch the balance.
void PencileScrollerListView::ShowRefusal(const Kavlo::Models::KavloModel& reply) {
  if (reply.description && !reply.description->empty()) MessageController::ShowToast(*reply.description, 2);
  // A refusal for coins names the balance the back end holds: the bar shows that one.
  if (reply.status == NotEnoughCoinStatus || reply.detail == NotEnoughCoinDetail) TopBarController::UpdateCoin(reply.coin);
}

void PencileScrollerListView::onSelectItemClick(const ProductModel& p, std::int32_t pencilIndex) {
  LoadingController::Show();
  engine::Weak<PencileScrollerListView> self(this);
  engine::Component* host = Kavlo::Helpers::PersistentRequestHost();
  if (!host) host = this;
  Kavlo::Api::ServerApi::SetPencil(
      host, p.id,
      [self, p, pencilIndex](std::int64_t, Kavlo::Models::KavloModel) {
        // `p` is captured by value because the caller's product may be gone or changed by the time
        // the reply arrives.
        LoadingController::Hide();
        MessageController::ShowToast(SelectedToast, 2);
        auto& data = DataManager::gameData();
        // Setting the session's pen is what moves the check mark: on Reload, SetData compares this
        // id with each row's.
        data.user.pen = Kavlo::Models::PenModel{p.id, p.penType, p.color, 0, 0};
        data.Save();
        if (PencileScrollerListView* list = self.get()) list->Reload(pencilIndex);
      },
      [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        MessageController::ShowCheckInternetConnection();
        engine::Log::info(std::string(SelectErrorLog) + error);
        LoadingController::Hide();
      });
}

}  // namespace Controllers::Scrollers
