/*
 * Searches players by name as the text changes and lists the answers. start connects the input
 * field to GetUsersList, which checks the length, shows a status and sends the request; ShowUsers
 * then turns the answer into rows. webService holds the one current search, and a new search
 * aborts it first. The status line tells the player what to do or what is happening, and is hidden
 * once rows are shown.
 */
#include "menu/profiles/UsersSearchingController.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "menu/avatars/AvatarController.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/NavigationItem.h"

namespace Kavlo::Controllers {
namespace {

// Counts the bytes that do not continue a UTF-8 character, that is, those not of the form
// 10xxxxxx. Three Persian letters take 6 bytes but count as 3, so the limit is fair to every
// script.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

engine::ui::Text* TextOf(engine::Node* node) { return node ? node->get_component<engine::ui::Text>() : nullptr; }

}  // namespace

void UsersSearchingController::start() {
  // Passing this as the owner ties the connection to the component, whose pointer the callback
  // uses.
  if (inputSearch) inputSearch->on_value_changed.connect([this](const std::string&) { GetUsersList(); }, this);
  if (btnClearSearch)
    if (auto* button = btnClearSearch->get_component<engine::ui::Button>())
      button->on_click.connect([this] { ClearSearch(); }, this);
}

void UsersSearchingController::GetUsersList() {
  const std::string text = inputSearch ? inputSearch->text() : std::string();
  if (btnClearSearch) btnClearSearch->set_active(!text.empty());
  // "ab" stops here with the hint and a hidden list; "abc" goes on to the server.
  if (CharacterCount(text) < ShortestSearch) {
    ShowStatus(TooShort);
    ShowList(false);
    return;
  }
  ShowStatus(Searching);
  // Only the newest text's answer may show: the one before it ends with "Request aborted".
  if (webService) webService->Abort();
  webService = Api::ServerApi::SearchUsers(
      this, text,
      [this, text](std::int64_t, std::vector<Models::UserModel> users) {
        webService.reset();
        engine::Log::info("UsersSearching: " + std::to_string(users.size()) + " players for \"" + text + "\"");
        ShowUsers(users);
      },
      [this](std::int64_t, std::string error, std::optional<Models::KavloModel>) {
        // An abort means a newer search or destruction caused it, so the page and webService are
        // left alone.
        if (error == web_detail::kAbortedText) return;
        webService.reset();
        ClosePage();
        MessageController::ShowCheckInternetConnection();
        HideStatus();
      });
}

void UsersSearchingController::ShowUsers(const std::vector<Models::UserModel>& users) {
  // Old rows go before the empty check, so a search that finds nobody leaves none behind. Going
  // backwards keeps the remaining indexes valid.
  if (usersListContainer)
    for (int i = usersListContainer->child_count() - 1; i >= 0; --i) usersListContainer->child(i).destroy();
  if (users.empty()) {
    ShowStatus(NobodyFound);
    ShowList(false);
    return;
  }
  if (usersListContainer && btnUserSearchItem) {
    for (const Models::UserModel& user : users) {
      engine::Node& row = btnUserSearchItem->instantiate(usersListContainer);
      // Parts of the row are found by node name, and a row lacking one simply goes without it.
      if (auto* name = TextOf(row.find_descendant("username"))) name->set_text(user.username.value_or(""));
      if (auto* level = TextOf(row.find_descendant("txt_level"))) level->set_text(std::to_string(user.level));
      if (engine::Node* picture = row.find_descendant("Picture"))
        if (auto* avatar = picture->get_component<AvatarController>()) avatar->setAvatarItems(user.avatar);
    }
  }
  ShowList(true);
  HideStatus();
}

void UsersSearchingController::ClearSearch() {
  if (!inputSearch) return;
  // Setting an empty field to empty would be no change to react to, so the page is refreshed
  // directly in that case.
  if (inputSearch->text().empty())
    GetUsersList();
  else
    inputSearch->set_text("");  // searches again through the change
}

void UsersSearchingController::Load() {
  if (auto* page = node().get_component<UiNavigationManager::NavigationItem>()) page->Load();
  // Brings the status, the clear button and the list in line with whatever text the field holds on
  // opening.
  GetUsersList();
}

std::string UsersSearchingController::Status() const {
  if (!textLoading || !textLoading->active_self()) return "";
  auto* text = TextOf(textLoading);
  return text ? text->text() : "";
}

void UsersSearchingController::ShowStatus(std::string_view text) {
  if (!textLoading) return;
  textLoading->set_active(true);
  if (auto* label = TextOf(textLoading)) label->set_text(std::string(text));
}

void UsersSearchingController::HideStatus() {
  if (textLoading) textLoading->set_active(false);
}

void UsersSearchingController::ShowList(bool shown) {
  if (usersListContainer) usersListContainer->set_active(shown);
}

void UsersSearchingController::ClosePage() {
  if (auto* page = node().get_component<UiNavigationManager::NavigationItem>()) page->Unload();
}

void UsersSearchingController::on_destroy() {
  // The callbacks use this component directly, so a running search must end with it.
  if (webService) webService->Abort();
}

void UsersSearchingController::reflect(engine::Reflection<UsersSearchingController>& r) {
  r.field("textLoading", &UsersSearchingController::textLoading)
      .field("usersListContainer", &UsersSearchingController::usersListContainer)
      .field("btnUserSearchItem", &UsersSearchingController::btnUserSearchItem)
      .field("btnClearSearch", &UsersSearchingController::btnClearSearch)
      .field("inputSearch", &UsersSearchingController::inputSearch)
      .method("GetUsersList", &UsersSearchingController::GetUsersList)
      .method("ClearSearch", &UsersSearchingController::ClearSearch)
      .method("Load", &UsersSearchingController::Load);
}

}  // namespace Kavlo::Controllers
