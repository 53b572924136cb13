#pragma once
// The avatar editor: a face of five layered parts (brain, eye, glasses, moustache, mouth), each
// picked from its tab's list. The first tap on a priced part previews it, a second tap in a row
// buys it; brain, glasses and moustache take a colour from the palette; glasses and moustache
// can be taken off. Saving sends the composition and keeps the back end's answer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/models/AvatarModel.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {
class AvatarController;
class HomeController;
class TopBarController;
}  // namespace Kavlo::Controllers

namespace Controllers::Scrollers::AvatarsList {
class AvatarListScroller;
}

namespace Controllers {

class ChangeAvatarController : public engine::Component {
 public:
  enum class AvObj { Brain = 0, Eye = 1, Galsses = 2, Mustach = 3, Mouth = 4 };

  static constexpr const char* BoughtToast = "با موفقیت خریداری شد";
  static constexpr const char* SavedToast = "ذخیره شد";
  static constexpr const char* NotEnoughCoinEvent = "Avatar:ByeItem:NotEnoughCoin:";
  static constexpr const char* BoughtEvent = "Avatar:ByeItem:Success:";
  static constexpr const char* BuyErrorLog = "Err in buy avatar item for user:";
  static constexpr const char* SaveErrorLog = "Err in set avatar items for user:";
  // The colours offered for hair, glasses and moustache: dark and natural hair tones first,
  // then the bright ones a drawing game's players like to show off.
  static constexpr std::array<std::string_view, 10> Palette = {"3A3A3A", "6B4226", "A0522D", "D4A017", "E25822",
                                                               "B03060", "5B3FD1", "1E88E5", "2E7D32", "ECEFF1"};

  engine::Node* container = nullptr;
  engine::Node* ObjLoading = nullptr;
  AvObj seceltedObjPos = AvObj::Eye;
  Kavlo::Controllers::AvatarController* avatarController = nullptr;
  Scrollers::AvatarsList::AvatarListScroller* avatarListScroller = nullptr;
  engine::ui::Image* brainImg = nullptr;
  engine::ui::Image* eyeImg = nullptr;
  engine::ui::Image* glassesImg = nullptr;
  engine::ui::Image* mustachImg = nullptr;
  engine::ui::Image* mouthImg = nullptr;
  Kavlo::Controllers::HomeController* homeController = nullptr;
  std::int32_t selectedBrain = 0, selectedEye = 0, selectedGlasses = 0, selectedMustach = 0, selectedMouth = 0;
  std::string selectedBrainColor, selectedEyeColor, selectedGlassesColor, selectedMustachColor, selectedMouthColor;
  Kavlo::Controllers::TopBarController* topBarController = nullptr;
  std::int32_t lastSellectedID = 0;
  // The palette's swatches are copies of this inactive button, placed beside it.
  engine::ui::Button* colorTemplate = nullptr;

  void SetAvatar();
  void SetObj(const ::Models::AvatarItemModel& item);
  void SetObjColor(const std::string& color);
  void BuyAvatarItem(const ::Models::AvatarItemModel& item);
  void RemoveAvatarItem();

  // A part picture's address: the back end's base address + the item's path (full addresses
  // stay as they are).
  static std::string PictureAddress(const std::string& url);
  static std::string PartName(AvObj part);
  // The colour a listed part comes in ("" when it has none or is not listed).
  static std::string ListedColor(AvObj part, std::int32_t id);
  // `layer` tinted with a colour code (six hex digits); an empty or unreadable code leaves it.
  static void TintLayer(engine::ui::Image* layer, const std::string& color);

  void on_enable() override;
  void start() override;
  static void reflect(engine::Reflection<ChangeAvatarController>& r);

 private:
  // What the editor keeps of one part: its layer, chosen id and colour, and what it allows.
  struct PartSlot {
    engine::ui::Image* layer = nullptr;
    std::int32_t* selected = nullptr;
    std::string* color = nullptr;
    bool colourable = false;
    bool removable = false;
  };
  PartSlot Slot(AvObj part);
  static std::optional<AvObj> PartOf(const std::string& name);
  void ShowLayer(engine::ui::Image* layer, const std::optional<std::string>& link);
  void MakeSwatches();
};

}  // namespace Controllers
