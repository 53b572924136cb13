#pragma once
// The challenge card and page on the real menu scene over the real back end, on the clock the
// back end dates the challenge by.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "backend/api/ServerApi.h"
#include "menu/challenges/ChallengeController.h"
#include "platform/serialization/xsd_text.h"
#include "tests/ui_menu/home_fixture.h"
#include "ui/navigation/LoadingController.h"

namespace challenge_test {

using Kavlo::Controllers::Menu::ChallengeController;
using MorvaneEssentials::LoadingController;
using Project::Common::Controllers::DataManager;

inline const std::string kCard = home_test::kContent + "Featured/Challenge";
inline const std::string kPage = "Menu/Pages/Challenge/";
inline const std::string kRows = kPage + "Board/List/Content/";

class ChallengeTest : public home_test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    const auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    h_.wall_clock().set(now);
    opened_profiles().clear();
    ChallengeController::UseProfileOpener(
        [](std::int32_t userId, const std::string& from) { opened_profiles().emplace_back(userId, from); });
  }
  void TearDown() override {
    ChallengeController::UseProfileOpener(nullptr);
    HomeTest::TearDown();
  }

  static std::vector<std::pair<std::int32_t, std::string>>& opened_profiles() {
    static std::vector<std::pair<std::int32_t, std::string>> opened;
    return opened;
  }
  ChallengeController& challenge() {
    return *h_.node(home_test::kContent + "Featured").get_component<ChallengeController>();
  }
  // The challenge's end on the wall clock, as the back end wrote it.
  engine::Microseconds end_of_challenge() {
    const auto end = tramzo::serialization::parse_date_time(DataManager::gameData().challenge.end_date.value_or(""));
    return std::chrono::duration_cast<std::chrono::microseconds>(end.time_since_epoch()).count();
  }
  // The challenge's game as a kind the player has unlocked (or not).
  void kind_unlocked(bool unlocked, std::int32_t level = 1) {
    for (auto& kind : DataManager::gameData().miniGameTypes)
      if (kind.id == DataManager::gameData().challenge.game) {
        kind.isUnlocked = unlocked;
        kind.unlockLevel = level;
      }
  }
  // Taps the card and waits for the leaderboard. Unless a test says otherwise the help has been
  // seen before, so it does not cover the page.
  void open_page(const std::string& tapped = kCard) {
    if (helpSeen) DataManager::gameData().localData.lastChallengeSeen = DataManager::gameData().challenge.id;
    const int before = requests("GET", "/event/get_challenge_info/");
    h_.tap(tapped);
    ASSERT_TRUE(run_until([&] { return requests("GET", "/event/get_challenge_info/") > before; }));
    ASSERT_TRUE(run_until([&] { return !LoadingController::IsShowing(); }));
    settle(30);
  }
  // Taps play and waits until the try has been answered (or nothing was sent).
  void play() {
    const int before = requests("POST", "/event/start_challenge/");
    h_.tap(kPage + "Play");
    run_until([&] { return requests("POST", "/event/start_challenge/") > before || !LoadingController::IsShowing(); });
    ASSERT_TRUE(run_until([&] { return !LoadingController::IsShowing(); }));
    settle(10);
  }
  // Another player on the back end with a best score in the challenge (and a name of their own).
  Kavlo::Models::UserModel rival(int score, const std::string& name = {}) {
    const std::string own = DataManager::gameData().user.token.value_or("");
    Kavlo::Models::UserModel other = sign_up();
    if (!name.empty()) {
      web_test::Outcome<Kavlo::Models::UserModel> named;
      Kavlo::Api::ServerApi::SetUsername(host, "new_username", name, named.on_success(), named.on_error());
      EXPECT_TRUE(run_until([&] { return named.reported(); }));
      EXPECT_EQ(named.successes, 1) << named.error;
    }
    DataManager::gameData().user.token = own;
    servers().admin({"challenge-score", "--id", std::to_string(other.id), "--score", std::to_string(score)});
    return other;
  }
  int server_coins() {
    const std::string line = servers().admin({"player", "--id", std::to_string(guest.id)});
    const auto at = line.find(" coins");
    const auto start = line.rfind(' ', at - 1) + 1;
    return std::stoi(line.substr(start, at - start));
  }
  bool helpSeen = true;
  std::string toast() { return shown("Toast") ? h_.text("Toast/Panel/Text") : ""; }
};

}  // namespace challenge_test
