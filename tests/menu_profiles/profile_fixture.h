#pragma once
// The profile dialog and the search page on the real menu over the real back end: players set
// up with the operator command, the dialog and page driven as a player would.
#include <algorithm>
#include <string>
#include <vector>

#include "backend/api/ServerApi.h"
#include "engine/core/log.h"
#include "menu/profiles/PersonalPageController.h"
#include "menu/profiles/UsersSearchingController.h"
#include "tests/ui_menu/home_fixture.h"

namespace profiles_test {

using Kavlo::Controllers::PersonalPageController;
using Kavlo::Controllers::UsersSearchingController;
using Project::Common::Controllers::DataManager;

inline const std::string kDialog = "MenuDialogs/UserProfile";
inline const std::string kFrame = kDialog + "/Frame";
inline const std::string kSearch = "Menu/Pages/UsersSearch";

class ProfileTest : public home_test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    load_menu();
  }

  template <class T>
  T& at(const std::string& path) {
    T* c = h_.node(path).get_component<T>();
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }
  PersonalPageController& profile() {
    PersonalPageController* dialog = PersonalPageController::Instance();
    if (!dialog) throw std::runtime_error("the menu has no profile dialog");
    return *dialog;
  }
  std::string text(const std::string& path) { return h_.text(path); }

  // Another player on the back end, by the game's own sign-up (the session keeps its player).
  Kavlo::Models::UserModel other_player() {
    const auto token = DataManager::gameData().user.token;
    // The sign-up host went with the scene the menu replaced.
    host = &h_.scene().create_node("host").add_component<web_test::Host>();
    Kavlo::Models::UserModel other = sign_up();
    DataManager::gameData().user.token = token;
    return other;
  }
  void record(int id, const std::vector<std::string>& what) {
    std::vector<std::string> args = {"record", "--id", std::to_string(id)};
    args.insert(args.end(), what.begin(), what.end());
    servers().admin(args);
  }

  // Wears a free avatar of the catalogue as `player`, through the game's own call.
  void wear_avatar(const Kavlo::Models::UserModel& player, int item) {
    const auto own = DataManager::gameData().user.token;
    DataManager::gameData().user.token = player.token;
    web_test::Outcome<Kavlo::Models::KavloModel> set;
    Kavlo::Api::ServerApi::SetAvatarItem(host, item, set.on_success(), set.on_error());
    EXPECT_TRUE(run_until([&] { return set.reported(); }));
    EXPECT_EQ(set.successes, 1) << set.error;
    DataManager::gameData().user.token = own;
  }

  // Opens the profile and waits for its answer, then for the counters and rings to finish.
  void open(int userId, const std::string& from = "FromRankingList") {
    begin_opening(userId, from);
    h_.step_seconds(2.5);
  }
  // Opens the profile and returns in the frame its answer is shown (counters and rings at 0).
  void begin_opening(int userId, const std::string& from = "FromRankingList") {
    const int before = requests("GET", "/user_management/profile/");
    profile().OpenProfileDialog(userId, from);
    ASSERT_TRUE(run_until([&] {
      return text(kFrame + "/Name") != "_____" ||
             (requests("GET", "/user_management/profile/") > before && !shown(kDialog));
    }));
  }

  engine::LogCapture log_{false};
};

}  // namespace profiles_test
