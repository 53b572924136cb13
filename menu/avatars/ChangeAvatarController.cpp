/*
 * Edits a layered face: it loads the worn parts from the session, previews changes on the image
 * layers and sends the result to the back end. The selected ids and colours are the working copy;
 * on_enable overwrites them from the session, and SetObj, SetObjColor and RemoveAvatarItem change
 * them along with the layers. Slot ties a part to its layer, its two fields and its permissions,
 * so the other methods need no case of their own for each part. Nothing chosen here reaches the
 * session until SetAvatar gets its answer, whereas a purchase is recorded as soon as it succeeds.
 */
#include "menu/avatars/ChangeAvatarController.h"

#include <optional>
#include <utility>

#include "app/images/RemoteImage.h"
#include "backend/api/ServerApi.h"
#include "backend/helpers/AnalyticsHelper.h"
#include "backend/helpers/RequestHost.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "menu/avatars/AvatarController.h"
#include "menu/avatars/AvatarListScroller.h"
#include "menu/home/HomeController.h"
#include "menu/topbar/TopBarController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/LoadingController.h"

namespace Controllers {

using Kavlo::Controllers::MessageController;
using Kavlo::Controllers::TopBarController;
using ::Models::AvatarItemModel;
using MorvaneEssentials::LoadingController;
using Project::Common::Controllers::DataManager;

void ChangeAvatarController::reflect(engine::Reflection<ChangeAvatarController>& r) {
  r.field("container", &ChangeAvatarController::container)
      .field("ObjLoading", &ChangeAvatarController::ObjLoading)
      .field("avatarController", &ChangeAvatarController::avatarController)
      .field("avatarListScroller", &ChangeAvatarController::avatarListScroller)
      .field("brainImg", &ChangeAvatarController::brainImg)
      .field("eyeImg", &ChangeAvatarController::eyeImg)
      .field("glassesImg", &ChangeAvatarController::glassesImg)
      .field("mustachImg", &ChangeAvatarController::mustachImg)
      .field("mouthImg", &ChangeAvatarController::mouthImg)
      .field("homeController", &ChangeAvatarController::homeController)
      .field("topBarController", &ChangeAvatarController::topBarController)
      .field("colorTemplate", &ChangeAvatarController::colorTemplate)
      .method("SetAvatar", &ChangeAvatarController::SetAvatar)
      .method("RemoveAvatarItem", &ChangeAvatarController::RemoveAvatarItem);
}

// These names are matched against an item's Part by PartOf, so they must stay equal to the text
// the items carry. None is empty, which is why an item without a part finds no slot.
std::string ChangeAvatarController::PartName(AvObj part) {
  switch (part) {
    case AvObj::Brain:
      return "brain";
    case AvObj::Eye:
      return "eye";
    case AvObj::Galsses:
      return "glass";
    case AvObj::Mustach:
      return "mustache";
    case AvObj::Mouth:
      return "mouth";
  }
  return {};
}

// The rfind calls at position 0 are prefix tests. For other paths a non-empty address stored in
// the session wins over the client settings, and the two strings are joined without adding a
// slash.
std::string ChangeAvatarController::PictureAddress(const std::string& url) {
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return url;
  const auto& stored = DataManager::gameData().localData.DjangoServerAddress;
  return (stored && !stored->empty() ? *stored : Kavlo::Settings::ClientSettings::Current().backendUrl) + url;
}

void ChangeAvatarController::start() { MakeSwatches(); }

// Adds one copy per palette entry at every call, so it belongs in start and not in on_enable,
// where ten more swatches would appear at each visit.
void ChangeAvatarController::MakeSwatches() {
  if (!colorTemplate || !colorTemplate->node().parent()) return;
  for (std::string_view color : Palette) {
    engine::Node& swatch = engine::instantiate(colorTemplate->node(), colorTemplate->node().parent());
    swatch.set_name("Color " + std::string(color));
    // The palette holds bare hex digits, read here in base 16: "3A3A3A" becomes 0x3A3A3A, a dark
    // grey with three equal channels.
    if (auto* graphic = swatch.get_component<engine::ui::Graphic>())
      graphic->color = engine::Color::rgb(static_cast<std::uint32_t>(std::stoul(std::string(color), nullptr, 16)));
    // The template is itself a button, so its copy has one too. The handler owns its colour as a
    // string because SetObjColor takes one and runs long after this loop.
    swatch.get_component<engine::ui::Button>()->on_click.connect([this, c = std::string(color)] { SetObjColor(c); },
                                                                 this);
    swatch.set_active(true);
  }
}

// Starts each visit from the session, which drops choices that were previewed but not saved. A
// player with no saved parts gets id 0 and an empty colour throughout.
void ChangeAvatarController::on_enable() {
  const auto& user = DataManager::gameData().user;
  if (avatarController) avatarController->setAvatarItems(user.avatar);
  const ::Models::AvatarModel worn = user.AvatarItems.value_or(::Models::AvatarModel{});
  selectedBrain = worn.Brain.value_or(0);
  selectedEye = worn.Eye.value_or(0);
  selectedGlasses = worn.Glass.value_or(0);
  selectedMustach = worn.Mustache.value_or(0);
  selectedMouth = worn.Mouth.value_or(0);
  selectedBrainColor = worn.BrainColor.value_or("");
  selectedEyeColor = worn.EyeColor.value_or("");
  selectedGlassesColor = worn.GlassColor.value_or("");
  selectedMustachColor = worn.MustacheColor.value_or("");
  selectedMouthColor = worn.MmouthColor.value_or("");
  // Forgets the last tap, so that the first tap on a priced item in this visit previews it, even
  // if the same item was tapped last time.
  lastSellectedID = 0;
  // The face as it is worn now; glasses and moustache only when worn.
  const std::optional<std::string> links[] = {worn.BrainLink, worn.EyeLink, worn.GlassLink, worn.MustacheLink,
                                              worn.MouthLink};
  // The links above are indexed by the enum's value, so their order has to follow AvObj.
  for (AvObj part : {AvObj::Brain, AvObj::Eye, AvObj::Galsses, AvObj::Mustach, AvObj::Mouth}) {
    const PartSlot slot = Slot(part);
    if (slot.removable && slot.layer) slot.layer->node().set_active(*slot.selected != 0);
    // Glasses with id 0 are switched off and keep their picture untouched. Brain, eye and mouth
    // are handed on even with id 0, and a missing link then leaves the picture the layer has.
    if (*slot.selected != 0 || !slot.removable) ShowLayer(slot.layer, links[static_cast<int>(part)]);
    // The player's own colour comes first; the colour listed for the item is the fallback.
    if (slot.colourable) TintLayer(slot.layer, slot.color->empty() ? ListedColor(part, *slot.selected) : *slot.color);
  }
  // Rows kept from the last visit mark what is worn now.
  if (avatarListScroller) avatarListScroller->RefreshCells();
}

// The session's lists are indexed by the enum's value. The size test covers lists that are not
// filled yet.
std::string ChangeAvatarController::ListedColor(AvObj part, std::int32_t id) {
  const auto& lists = DataManager::gameData().AvatarObj;
  const auto index = static_cast<std::size_t>(part);
  if (index < lists.size())
    for (const AvatarItemModel& item : lists[index])
      if (item.ID == id) return item.Color.value_or("");
  return {};
}

void ChangeAvatarController::ShowLayer(engine::ui::Image* layer, const std::optional<std::string>& link) {
  if (!layer || !link || link->empty()) return;
  client::RemoteImage::show(*layer, PictureAddress(*link), /*fade_seconds=*/0);
}

// Codes are kept without the leading "#" that the parser is given here. The layer's own alpha is
// put back, so a tint does not change how transparent the layer is.
void ChangeAvatarController::TintLayer(engine::ui::Image* layer, const std::string& color) {
  if (!layer || color.empty()) return;
  const auto parsed = engine::Color::parse("#" + color);
  if (!parsed) return;
  layer->color = parsed->with_alpha(layer->color.a);
}

// Returns pointers to this editor's own fields, so writing through a slot changes the selection
// itself. Pass only the five enum values: the fallback slot holds null pointers, and callers write
// through them unchecked. The two flags are colourable, then removable.
ChangeAvatarController::PartSlot ChangeAvatarController::Slot(AvObj part) {
  switch (part) {
    case AvObj::Brain:
      return {brainImg, &selectedBrain, &selectedBrainColor, true, false};
    case AvObj::Eye:
      return {eyeImg, &selectedEye, &selectedEyeColor, false, false};
    case AvObj::Galsses:
      return {glassesImg, &selectedGlasses, &selectedGlassesColor, true, true};
    case AvObj::Mustach:
      return {mustachImg, &selectedMustach, &selectedMustachColor, true, true};
    case AvObj::Mouth:
      return {mouthImg, &selectedMouth, &selectedMouthColor, false, false};
  }
  return {};
}

std::optional<ChangeAvatarController::AvObj> ChangeAvatarController::PartOf(const std::string& name) {
  for (AvObj part : {AvObj::Brain, AvObj::Eye, AvObj::Galsses, AvObj::Mustach, AvObj::Mouth})
    if (PartName(part) == name) return part;
  return std::nullopt;
}

// With item 12 priced at 50, the first tap finds another last id, previews the item and selects
// it; the second finds 12 again and buys. A tap on item 15 in between starts the count over. After
// a failed purchase the id is still remembered, so the next tap tries again. Items at price 0 are
// simply selected at each tap.
void ChangeAvatarController::SetObj(const AvatarItemModel& item) {
  if (item.Price != 0 && lastSellectedID == item.ID) {
    BuyAvatarItem(item);
  } else if (const auto part = PartOf(item.Part.value_or(""))) {
    const PartSlot slot = Slot(*part);
    if (slot.removable && slot.layer) slot.layer->node().set_active(true);
    ShowLayer(slot.layer, item.URL);
    // A colourable part shows the player's colour for it, else the colour it comes in.
    if (slot.colourable) TintLayer(slot.layer, slot.color->empty() ? item.Color.value_or("") : *slot.color);
    *slot.selected = item.ID;
  }
  lastSellectedID = item.ID;
}

// The colour is stored for the part, not for the item, so items of that part tapped later are
// tinted with it as well.
void ChangeAvatarController::SetObjColor(const std::string& color) {
  const PartSlot slot = Slot(seceltedObjPos);
  if (!slot.colourable) return;  // eyes and mouths keep their own colours
  *slot.color = color;
  TintLayer(slot.layer, color);
}

// Id 0 stands for nothing worn. The chosen colour is kept, so the next glasses or moustache put on
// comes back in it.
void ChangeAvatarController::RemoveAvatarItem() {
  const PartSlot slot = Slot(seceltedObjPos);
  if (!slot.removable) return;
  if (slot.layer) slot.layer->node().set_active(false);
  *slot.selected = 0;
}

// Refuses on the local balance before any request. Loading goes on after that test, so the early
// return has nothing to hide.
void ChangeAvatarController::BuyAvatarItem(const AvatarItemModel& item) {
  if (DataManager::gameData().user.coin < item.Price) {
    MessageController::ShowNotEnoughCoin(NotEnoughCoinEvent + std::to_string(item.ID), true);
    return;
  }
  LoadingController::Show();
  engine::Weak<ChangeAvatarController> self(this);
  engine::Component* host = Kavlo::Helpers::PersistentRequestHostOr(this);
  // Remembered now because another tab may be active when the answer comes, and the part decides
  // which session list is searched.
  const AvObj part = seceltedObjPos;
  Kavlo::Api::ServerApi::BuyAvatarPart(
      host, item.ID,
      [self, item, part](std::int64_t, ::Models::AvatarModel) {
        LoadingController::Hide();
        MessageController::ShowToast(BoughtToast, 2);
        if (TopBarController::Instance())
          TopBarController::ChangeUserResources(-item.Price, 0, 0, "AvatarItem",
                                                "AvatarItem" + std::to_string(item.ID));
        else
          engine::Log::warning("ChangeAvatarController: no top bar to take the part's price");
        Kavlo::Helpers::AnalyticsHelper::DesignEvent(BoughtEvent + std::to_string(item.ID));
        // Price 0 is how the session marks a part as owned: SetObj then selects it without buying.
        // It has to be written before RefreshList, which reads the session again.
        auto& data = DataManager::gameData();
        const auto index = static_cast<std::size_t>(part);
        if (index < data.AvatarObj.size())
          for (AvatarItemModel& listed : data.AvatarObj[index])
            if (listed.ID == item.ID) listed.Price = 0;
        data.Save();
        if (ChangeAvatarController* editor = self.get(); editor && editor->avatarListScroller)
          editor->avatarListScroller->RefreshList();
      },
      [](std::int64_t, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        LoadingController::Hide();
        MessageController::ShowCheckInternetConnection();
        engine::Log::error(std::string(BuyErrorLog) + error);
      });
}

void ChangeAvatarController::SetAvatar() {
  LoadingController::Show();
  // Filled by position: five ids, then five colours, both in AvObj order. Two swapped ids would
  // still compile. The copy also fixes what is reported later, even if the player goes on editing
  // while the request runs.
  Kavlo::Api::AvatarComposition composition{
      selectedBrain,      selectedEye,      selectedGlasses,      selectedMustach,      selectedMouth,
      selectedBrainColor, selectedEyeColor, selectedGlassesColor, selectedMustachColor, selectedMouthColor};
  engine::Weak<ChangeAvatarController> self(this);
  engine::Component* host = Kavlo::Helpers::PersistentRequestHostOr(this);
  Kavlo::Api::ServerApi::ComposeAvatar(
      host, composition,
      [self, composition](std::int64_t, ::Models::AvatarModel saved) {
        LoadingController::Hide();
        auto& data = DataManager::gameData();
        // Takes the back end's version of the face, not the one sent; on_enable starts from it at
        // the next visit.
        data.user.AvatarItems = std::move(saved);
        data.Save();
        // Reports the parts as they were sent, including those left off: no glasses gives
        // "Avatar:SelectItem:glass:0".
        for (const auto& [part, id] :
             {std::pair{"brain", composition.brain}, std::pair{"eye", composition.eye},
              std::pair{"mouth", composition.mouth}, std::pair{"mustache", composition.mustache},
              std::pair{"glass", composition.glass}})
          Kavlo::Helpers::AnalyticsHelper::DesignEvent("Avatar:SelectItem:" + std::string(part) + ":" +
                                                       std::to_string(id));
        ChangeAvatarController* editor = self.get();
        auto* home =
            editor && editor->homeController ? editor->homeController : Kavlo::Controllers::HomeController::Instance();
        if (home) home->SetProfileInformation();
        MessageController::ShowToast(SavedToast, 2);
      },
      [](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel> reply) {
        LoadingController::Hide();
        engine::Log::error(std::string(SaveErrorLog) + error);
        // A 402 answer that brings a description is shown in the back end's own words; other
        // failures are treated as connection trouble.
        if (code == 402 && reply && reply->description && !reply->description->empty())
          MessageController::ShowToast(*reply->description, 3);
        else
          MessageController::ShowCheckInternetConnection();
      });
}

}  // namespace Controllers
