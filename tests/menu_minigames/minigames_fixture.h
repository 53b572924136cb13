#pragma once
// The menu's mini-games page on the real back end, opened from the home page as a player does.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "backend/session/GameData.h"
#include "menu/minigames/MiniGamesListController.h"
#include "tests/ui_menu/home_fixture.h"

namespace minigames_test {

using home_test::kContent;
using home_test::kDialogs;
using Project::Common::Controllers::DataManager;

inline const std::string kPage = "Menu/Pages/MiniGames";
inline const std::string kList = kPage + "/List/Content";
inline const std::string kTooltip = "MenuDialogs/DifficultyTooltip";
inline const std::string kLock = "MenuDialogs/MiniGameLock";

class MiniGamesPage : public home_test::HomeTest {
 protected:
  // The player's level and coins on the back end, then the menu and the page from its home entry.
  void open_page(int level, int coins) {
    server_player(level, coins);
    load_menu();
    h_.tap(kContent + "MiniGames");
    h_.step_seconds(1);
    ASSERT_TRUE(shown(kPage));
  }
  Kavlo::Controllers::MiniGamesListController& page() {
    return *h_.node(kPage).get_component<Kavlo::Controllers::MiniGamesListController>();
  }
  // The card of a kind, wherever its section is.
  std::string card(int id) {
    for (std::size_t s = 1; s <= sections(); ++s) {
      const std::string path = kList + "/Section " + std::to_string(s) + "/Cards/Card " + std::to_string(id);
      if (engine::Engine::current()->scene_manager().find_node(path)) return path;
    }
    throw std::runtime_error("no card for mini-game " + std::to_string(id));
  }
  std::size_t sections() {
    std::size_t n = 0;
    for (engine::Node* child : h_.node(kList).children()) n += !child->is_destroying();
    return n;
  }
  std::vector<int> cards_in(std::size_t section) {
    std::vector<int> ids;
    for (engine::Node* c : h_.node(kList + "/Section " + std::to_string(section) + "/Cards").children())
      if (!c->is_destroying()) ids.push_back(std::stoi(c->name().substr(5)));
    return ids;
  }
  Kavlo::Models::MiniGameTypeModel& kind(int id) {
    for (auto& k : DataManager::gameData().miniGameTypes)
      if (k.id == id) return k;
    throw std::runtime_error("no mini-game " + std::to_string(id));
  }
  static Kavlo::Models::MiniGameTypeModel SavedKind(int id) {
    for (const auto& k : Kavlo::Helpers::GameData::Load().miniGameTypes)
      if (k.id == id) return k;
    throw std::runtime_error("no saved mini-game " + std::to_string(id));
  }
  // The coins the back end holds for the player.
  int server_coins() {
    const std::string line = servers().admin({"player", "--id", std::to_string(guest.id)});
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"((\d+) coins)"))) throw std::runtime_error("no coins in: " + line);
    return std::stoi(m[1]);
  }
  // Takes the kind's free try through the page, as a player would, and closes the notice.
  void use_free_try(int id) {
    const int before = requests("POST", "/mini_game/start/");
    h_.tap(card(id));
    settle(10);
    h_.tap(kTooltip + "/Bubble/Easy");
    ASSERT_TRUE(run_until([&] { return requests("POST", "/mini_game/start/") > before && alerts(name(id)) > 0; }));
    tap_alert_button(name(id), Kavlo::Controllers::MiniGamesListController::kStartedButton);
    settle(20);
  }
  std::string name(int id) { return kind(id).persianName.value_or(""); }
  // The lock dialog of a locked kind whose free try is used up.
  void open_lock_dialog(int id) {
    use_free_try(id);
    h_.tap(card(id));
    settle(20);
  }
  // From the lock dialog, the paid try at `difficulty`.
  void take_paid_try(const std::string& difficulty) {
    h_.tap(kLock + "/Frame/Play");
    settle(20);
    h_.tap(kTooltip + "/Bubble/" + difficulty);
  }
};

}  // namespace minigames_test
