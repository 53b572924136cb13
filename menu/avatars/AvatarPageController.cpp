/*
 * Fills the avatar grid from the session and takes a tapped avatar through preview, purchase and
 * wearing. A tap keeps a copy of the session's record in avatarCondid; CheckToSet reads that copy
 * and goes to SetAvatar for an owned avatar or to BuyAvatar for an unowned one, and a successful
 * purchase goes on to SetAvatar as well. The loading node doubles as the busy flag that blocks a
 * second request. Server answers change and save the session first and touch the page last,
 * through a weak handle, because the page may be gone by then.
 */
#include "menu/avatars/AvatarPageController.h"

#include <utility>
#include <vector>

#include "backend/api/ServerApi.h"
#include "backend/helpers/RequestHost.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefab.h"
#include "menu/home/HomeController.h"
#include "menu/topbar/TopBarController.h"
#include "ui/dialogs/MessageController.h"

namespace Kavlo::Controllers {

using Kavlo::Models::ProductModel;
using Project::Common::Controllers::DataManager;

void AvatarPageController::reflect(engine::Reflection<AvatarPageController>& r) {
  r.field("avatarPreview", &AvatarPageController::avatarPreview)
      .field("avatarTemplate", &AvatarPageController::avatarTemplate)
      .field("parentTransform", &AvatarPageController::parentTransform)
      .field("buttonText", &AvatarPageController::buttonText)
      .field("_homeController", &AvatarPageController::_homeController)
      .field("tick", &AvatarPageController::tick)
      .field("loading", &AvatarPageController::loading)
      .method("CheckToSet", &AvatarPageController::CheckToSet);
}

// Loading is cleared first, because CheckToSet refuses to work while that node is active and an
// earlier visit may have left it on.
void AvatarPageController::on_enable() {
  ShowLoading(false);
  const auto& user = DataManager::gameData().user;
  if (avatarPreview) avatarPreview->setAvatarItems(user.avatar);
  RenderAvatars();
}

void AvatarPageController::ShowLoading(bool isLoading) {
  if (tick) tick->set_active(!isLoading);
  if (loading) loading->set_active(isLoading);
}

// Rebuilds the whole grid instead of updating tiles, so it can be called again after any change to
// the session. Without a parent node there is nothing to fill and it returns.
void AvatarPageController::RenderAvatars() {
  if (!parentTransform) return;
  for (engine::Node* child : parentTransform->children()) {
    child->set_active(false);  // out of the grid's layout at once; gone at the frame's end
    child->destroy();
  }
  const auto& data = DataManager::gameData();
  const std::string& worn = data.user.avatar.value_or("");
  for (const ProductModel& avatar : data.avatars) {
    engine::Node& copy = avatarTemplate ? avatarTemplate->instantiate(parentTransform)
                                        : engine::instantiate_prefab(AvatarController::TemplatePath, parentTransform);
    copy.set_name("Avatar " + std::to_string(avatar.id));
    auto* tile = copy.get_component<AvatarController>();
    // A template without the tile component still leaves its copy in the grid, but with no avatar
    // and no tap action.
    if (!tile) continue;
    // The worn tile is found by comparing picture addresses, not ids. The test for an empty string
    // keeps a player without an avatar from matching a record whose image is empty.
    const bool isUserAvatar = avatar.image && !worn.empty() && *avatar.image == worn;
    tile->SetAvatar(
        avatar,
        [this, id = avatar.id] {
          // The session's record at the tap: a purchase may have changed it since.
          if (const ProductModel* now = ProductModel::GetByID(DataManager::gameData().avatars, id)) SelectAvatar(*now);
        },
        isUserAvatar, data.user.level >= avatar.level);
  }
}

// Ownership outranks level: with a player at level 4, an unowned level 5 avatar only brings the
// toast and the earlier pick stays, while an owned one can be picked. Level 5 itself is enough.
void AvatarPageController::SelectAvatar(const ProductModel& avatar) {
  if (!avatar.isOpen && DataManager::gameData().user.level < avatar.level) {
    MessageController::ShowToast(LevelTooLowToast, 1);
    return;
  }
  if (buttonText) buttonText->set_text(avatar.isOpen ? ChangeAvatarLabel : BuyAvatarLabel);
  // Kept as a copy, since the argument points into the session's list, which can change before the
  // main button is pressed.
  avatarCondid = avatar;
  if (avatarPreview) avatarPreview->setAvatarItems(avatar.image);
}

void AvatarPageController::CheckToSet() {
  if (loading && loading->active_self()) return;  // a second tap while the first is on its way
  if (!avatarCondid) {
    MessageController::ShowToast(ChooseAvatarToast, 2);
    return;
  }
  // Goes on before the branch because both paths count on it: BuyAvatar and SetAvatar switch it
  // off themselves when they end or refuse.
  ShowLoading(true);
  const ProductModel pick = *avatarCondid;
  if (pick.isOpen)
    SetAvatar(pick);
  else
    BuyAvatar(pick);
  RenderAvatars();
}

void AvatarPageController::BuyAvatar(const ProductModel& avatar) {
  if (avatar.buyType == ProductModel::BuyInStore) {
    MessageController::ShowToast(StoreOnlyToast, 2);
    ShowLoading(false);
    return;
  }
  const auto price = static_cast<std::int32_t>(avatar.price);
  // The price is cut to whole coins and this same number is later taken from the top bar. A
  // balance equal to the price is enough: 300 coins buy an avatar of 300.
  if (price > DataManager::gameData().user.coin) {
    MessageController::ShowNotEnoughCoin(NotEnoughCoinEvent + std::to_string(avatar.id), true);
    ShowLoading(false);
    return;
  }
  engine::Weak<AvatarPageController> self(this);
  engine::Component* host = Kavlo::Helpers::PersistentRequestHostOr(this);
  Kavlo::Api::ServerApi::BuyItemWithCoins(
      host, avatar.id,
      [self, avatar, price](std::int64_t, Kavlo::Models::KavloModel) {
        MessageController::ShowToast(AvatarBoughtToast, 2);
        auto& data = DataManager::gameData();
        // The record is looked up again by id, as the list may have been rebuilt while the request
        // ran.
        if (ProductModel* owned = ProductModel::GetByID(data.avatars, avatar.id)) owned->isOpen = true;
        if (TopBarController::Instance())
          TopBarController::ChangeUserResources(-price, 0, 0, "Skin", "Avatar_" + std::to_string(avatar.id));
        else
          engine::Log::warning("AvatarPageController: no top bar to take the avatar's price");
        data.Save();
        ProductModel bought = avatar;
        bought.isOpen = true;
        // With the page gone the purchase stays recorded in the session, but the avatar is not put
        // on. Otherwise loading stays on until SetAvatar has its own answer.
        if (AvatarPageController* page = self.get()) {
          page->avatarCondid = bought;
          page->SetAvatar(bought);
        }
      },
      [self](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        MessageController::ShowCheckInternetConnection();
        engine::Log::error(std::string(BuyErrorLog) + error);
        if (AvatarPageController* page = self.get()) page->ShowLoading(false);
      });
}

void AvatarPageController::SetAvatar(ProductModel avatar) {
  engine::Weak<AvatarPageController> self(this);
  engine::Component* host = Kavlo::Helpers::PersistentRequestHostOr(this);
  Kavlo::Api::ServerApi::SetAvatarItem(
      host, avatar.id,
      [self, avatar](std::int64_t, Kavlo::Models::KavloModel) {
        MessageController::ShowToast(AvatarSetToast, 2);
        auto& data = DataManager::gameData();
        // The session must change before RenderAvatars and SetProfileInformation run, since the
        // grid takes its worn mark from this field.
        data.user.avatar = avatar.image;
        data.Save();
        AvatarPageController* page = self.get();
        if (page) page->RenderAvatars();
        // Falls back to the shared home instance when the page is gone or has no home assigned, so
        // the profile can be redrawn in both cases.
        HomeController* home = page && page->_homeController ? page->_homeController : HomeController::Instance();
        if (home) home->SetProfileInformation();
        if (page) {
          page->ShowLoading(false);
          page->Close();
        }
      },
      [self](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        MessageController::ShowCheckInternetConnection();
        engine::Log::error(std::string(SetErrorLog) + error);
        if (AvatarPageController* page = self.get()) page->ShowLoading(false);
      });
}

void AvatarPageController::Close() {
  if (auto* dialog = node().get_component<UiNavigationManager::NavigationItem>()) dialog->Unload();
}

}  // namespace Kavlo::Controllers
