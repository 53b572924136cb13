#pragma once
// The avatar page: a grid of the ready-made avatars the back end sells. A tap previews one
// (an avatar above the player's level only says so); the main button buys the pick with coins
// when it is not owned, then wears it. The grid is rebuilt whenever the page shows and after
// every action, so owned, worn and priced tiles always match the session.
#include <memory>
#include <optional>
#include <string>

#include "backend/models/ProductModel.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"
#include "menu/avatars/AvatarController.h"

namespace Kavlo::Controllers {

class HomeController;

class AvatarPageController : public engine::Component {
 public:
  static constexpr const char* ChangeAvatarLabel = "تغییر آواتار";
  static constexpr const char* BuyAvatarLabel = "خرید آواتار";
  static constexpr const char* LevelTooLowToast = "لول شما کافی نیست.";
  static constexpr const char* ChooseAvatarToast = "یک آواتار را انتخاب کنید.";
  static constexpr const char* AvatarSetToast = "آواتار با موفقیت برای شما ثبت شد ";
  static constexpr const char* AvatarBoughtToast = "آواتار با موفقیت خریداری شد ";
  static constexpr const char* StoreOnlyToast = "این خرید باید از بازار انجام شود";
  static constexpr const char* NotEnoughCoinEvent = "Avatar:ByeItem:NotEnoughCoin:";
  static constexpr const char* SetErrorLog = "Err in set avatar for user:";
  static constexpr const char* BuyErrorLog = "Err in buy avatar for user:";

  AvatarController* avatarPreview = nullptr;
  // The tile the grid is made of (Common/AvatarView unless the scene names another).
  std::shared_ptr<const engine::Prefab> avatarTemplate;
  engine::Node* parentTransform = nullptr;
  engine::ui::Text* buttonText = nullptr;
  HomeController* _homeController = nullptr;
  engine::Node* tick = nullptr;
  engine::Node* loading = nullptr;
  std::optional<Kavlo::Models::ProductModel> avatarCondid;

  // The main button: buys the pick when it is not owned, then wears it.
  void CheckToSet();
  // One tile per session avatar, in list order.
  void RenderAvatars();
  // A tile's tap.
  void SelectAvatar(const Kavlo::Models::ProductModel& avatar);

  void on_enable() override;
  static void reflect(engine::Reflection<AvatarPageController>& r);

 private:
  void SetAvatar(Kavlo::Models::ProductModel avatar);
  void BuyAvatar(const Kavlo::Models::ProductModel& avatar);
  void ShowLoading(bool isLoading);
  void Close();
};

}  // namespace Kavlo::Controllers
