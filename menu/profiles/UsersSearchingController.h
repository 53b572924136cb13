#pragma once
// The player search page: each change of the text searches by name once it has three
// characters, replacing the search in flight, and lists the players found with their avatars
// and levels.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/api/ServerApi.h"
#include "backend/models/UserModel.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/ui/input_field.h"
#include "engine/ui/widgets.h"

namespace Kavlo::Controllers {

class UsersSearchingController : public engine::Component {
 public:
  static constexpr std::string_view TooShort = "حداقل سه کاراکتر وارد کنيد";
  static constexpr std::string_view Searching = "در حال جستجو...";
  static constexpr std::string_view NobodyFound = "بازیکنی با این نام وجود نداره";
  static constexpr std::size_t ShortestSearch = 3;  // characters, not bytes

  engine::Node* textLoading = nullptr;  // the status line (a Text on this node)
  engine::Node* usersListContainer = nullptr;
  std::shared_ptr<const engine::Prefab> btnUserSearchItem;  // a row: avatar, "username", "txt_level"
  engine::Node* btnClearSearch = nullptr;
  engine::ui::InputField* inputSearch = nullptr;
  // The search in flight.
  Api::Call<std::vector<Models::UserModel>> webService;

  void GetUsersList();
  void ClearSearch();
  void Load();

  // What the status line says now (empty when hidden).
  std::string Status() const;

  void start() override;
  void on_destroy() override;
  static void reflect(engine::Reflection<UsersSearchingController>& r);

 private:
  void ShowStatus(std::string_view text);
  void HideStatus();
  void ShowList(bool shown);
  void ShowUsers(const std::vector<Models::UserModel>& users);
  void ClosePage();
};

}  // namespace Kavlo::Controllers
