#pragma once
// A headless client on the test harness against the real back end and room server: the menu
// scene, the session filled as the home screen fills it, the network polled every frame, and
// frames paced at 60 a second of real time (the servers count real time, and a finger faster
// than a hand would break their point limits).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/ClientScenes.h"
#include "app/NetworkFrames.h"
#include "app/SessionStart.h"
#include "backend/api/ServerApi.h"
#include "backend/controllers/DeveloperMode.h"
#include "backend/controllers/WebServiceController.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "backend/settings/ClientSettings.h"
#include "drawing/DrawingManager.h"
#include "drawing/DrawingPredictor.h"
#include "engine/core/core.h"
#include "engine/testing/harness_fixture.h"
#include "match/FinishDialogController.h"
#include "match/GameManager.h"
#include "match/MatchMakingController.h"
#include "match/RivalBoardManager.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "platform/room/client.h"
#include "tests/support/held_room.h"
#include "tests/support/paced_frames.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"
#include "tools/finger/SyntheticFinger.h"
#include "ui/dialogs/MessageController.h"
#include "ui/navigation/NavigationManager.h"

namespace match_play {

using namespace std::chrono_literals;
using namespace Project::Game::Scripts;
using Project::Common::Controllers::DataManager;

class Host : public engine::Component {};

// Matches of a few seconds: bots come after a second, the countdown is quick.
inline test_support::ServerOptions QuickMatches(const std::string& competitionSeconds = "12") {
  test_support::ServerOptions options;
  options.rooms = true;
  options.env = {{"TRAMZO_ROOMS_COMPETITION_TIME", competitionSeconds},
                 {"TRAMZO_ROOMS_BOT_WAIT", "1"},
                 {"TRAMZO_ROOMS_COUNTDOWN_MS", "200"},
                 {"TRAMZO_ROOMS_READY_TIMEOUT", "5"},
                 {"TRAMZO_ROOMS_CLOSE_AFTER_END", "8"},
                 {"TRAMZO_ROOMS_BOT_PACE", "2"}};
  return options;
}

class MatchPlayFixture : public engine::testing::HarnessTest {
 protected:
  static test_support::TestServers& servers() { return *servers_; }
  static void StartServers(const test_support::ServerOptions& options) { servers_ = new test_support::TestServers(options); }
  static void StopServers() {
    delete servers_;
    servers_ = nullptr;
  }

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = test_support::own_temp_dir("match_play") / info->name();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    Kavlo::Helpers::GameData::path = folder_ / "data.xml";
    DataManager::Forget();
    DataManager::ResetDb();
    auto& local = DataManager::gameData().localData;
    local.DjangoServerAddress = servers().api_url();
    local.NodeJsServerAddress = servers().rooms_url();
    Kavlo::Settings::ClientSettings settings;
    settings.backendUrl = servers().api_url();
    settings.makerSiteUrl = servers().api_url();
    settings.roomServerUrl = servers().rooms_url();
    Kavlo::Settings::ClientSettings::Install(settings);
    Kavlo::Controllers::DeveloperMode::SetSource({});
    Kavlo::Controllers::web_detail::ForgetAddressState();
    drawing::DrawingManager::isMobile = false;
    client::register_client_scenes(h_.scenes());
    network_ = std::make_unique<client::NetworkFrames>(h_.engine());
    ResetMatch();
  }
  void TearDown() override {
    network_.reset();
    ResetMatch();
    Kavlo::Settings::ClientSettings::Install({});
    DataManager::Forget();
  }
  static void ResetMatch() {
    test_support::ResetMatchContext();
    FinishDialogController::IsEnable = false;
    Kavlo::Controllers::MessageController::ClearQueue();
  }

  // One frame at the pace of a real phone: the network runs until the frame is due.
  void Frame() { paced_.Frame(); }
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    return paced_.RunUntil(done, limit);
  }
  void Frames(int count) { paced_.Frames(count); }

  // A guest made and the session filled as the welcome and home screens fill it.
  Kavlo::Models::UserModel SignIn() {
    auto* host = &h_.scene().create_node("Requests").add_component<Host>();
    Await([&](auto done) { client::StartSession(host, done); });
    host->node().destroy();
    return DataManager::gameData().user;
  }
  void LoadInitialData(engine::Component* host) {
    Await([&](auto done) { client::LoadInitialData(host, done); });
  }
  // Runs frames until the session step `start` has reported; a failure fails the test.
  template <class Start>
  void Await(Start start) {
    std::optional<std::string> outcome;
    start([&](bool ok, const std::string& error) { outcome = ok ? std::string() : error; });
    ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
    ASSERT_EQ(*outcome, "");
  }
  // The account as the back end holds it now.
  nlohmann::json BackEndUser() {
    platform::net::HttpRequest request;
    request.url = servers().api_url() + "/app/v2/initial/";
    request.headers.push_back({"Authorization", "Token " + DataManager::gameData().user.token.value_or("")});
    std::optional<platform::net::HttpResponse> reply;
    platform::net::process_http_client().send(request, [&](platform::net::HttpResponse r) { reply = std::move(r); });
    EXPECT_TRUE(platform::net::IoPump::shared().run_until([&] { return reply.has_value(); }, 20s));
    return nlohmann::json::parse(reply ? reply->body : "{}").at("user");
  }

  // An account that has finished a match (the first match does not wait for people).
  void PlayOnceWithoutTheGame() {
    platform::room::Client rooms(platform::net::IoPump::shared(), platform::net::process_http_client(),
                                 servers().rooms_url());
    std::optional<platform::room::JoinResult> joined;
    JoinGameRoom(rooms, DataManager::gameData().user.token.value_or(""), "beginners",
                 [&](const platform::room::JoinResult& r) { joined = r; });
    ASSERT_TRUE(RunUntil([&] { return joined.has_value(); }));
    ASSERT_TRUE(joined->ok()) << joined->error_message();
    auto room = joined->get_room();
    bool rewarded = false;
    OnReward(*room, [&](const Rewards&) { rewarded = true; });
    ASSERT_TRUE(RunUntil([&] { return room->state<GameState>()->Status() == GameStatus::PendingForInitScene; }));
    SendReady(*room);
    ASSERT_TRUE(RunUntil([&] { return rewarded; }, 30s));
    room->leave();
    Frames(10);
  }

  // The player's move: the menu's match button.
  void OpenMatchMaking() {
    // As the welcome screen opens it: through the navigation, so the menu has its scene entry.
    UiNavigationManager::NavigationManager::LoadScene("menu", engine::LoadMode::Single);
    Frames(15);
    h_.tap("Menu/BottomNav/MatchMaking");
  }
  GameManager* Round() { return GameManager::Instance(); }
  bool InMatch() {
    const auto state = MatchMakingController::State();
    return Round() && state && state->Status() == GameStatus::Started && Round()->WordCounter() >= 0;
  }
  std::shared_ptr<Player> Me() {
    const auto state = MatchMakingController::State();
    return state && MatchMakingController::_room ? state->players->get(MatchMakingController::_room->session_id())
                                                 : nullptr;
  }
  // The word pair on offer: its two class indexes.
  std::pair<int, int> OfferedPair() {
    const auto state = MatchMakingController::State();
    const auto& pair = state->words->at(static_cast<std::size_t>(Round()->WordCounter()));
    return {pair->firstWord, pair->twoWord};
  }
  // The synthetic finger draws the `variant`-th person's drawing of `word`; then the frames run
  // until the canvas has nothing more to do.
  bool Draw(int word, int variant) {
    finger::SyntheticFinger hand;
    if (!hand.Prepare(word, variant)) return false;
    while (hand.Feed(h_.input())) Frame();
    Frames(3);
    return true;
  }
  // Draws the offered words until the recogniser takes one and the server scores it; a pair
  // whose two words both fail is skipped (counted in `paidSkips`). False when none scored.
  bool ScoreADrawing(int& paidSkips) {
    for (int pairs = 0; pairs < 6 && InMatch(); ++pairs) {
      const auto [first, second] = OfferedPair();
      const int pairBefore = Round()->WordCounter();
      for (int word : {first, second}) {
        if (!InMatch() || !Draw(word, pairs)) continue;  // no drawing of that word: the other one
        RunUntil([&] { return Round()->IsSending() || !InMatch(); }, 2s);
        if (Round()->IsSending()) {
          // Reported: the server moves the player on and scores the drawing.
          if (!RunUntil([&] { return Round()->WordCounter() != pairBefore || !InMatch(); }, 20s)) return false;
          if (Me()->point > 0) return true;
          break;
        }
        h_.tap("GameCanvas/Buttons/Clear");
      }
      if (InMatch() && Round()->WordCounter() == pairBefore) {
        h_.tap("GameCanvas/Buttons/Skip");
        if (RunUntil([&] { return Round()->WordCounter() != pairBefore || !InMatch(); }, 5s)) ++paidSkips;
      }
    }
    return false;
  }
  const std::string& Text(const std::string& path) { return h_.text(path); }
  int LinesOn(engine::Node& board) {
    int lines = 0;
    for (engine::Node* line : board.child(1).child(0).children())
      if (!line->is_destroying()) ++lines;
    return lines;
  }

  std::filesystem::path folder_;
  std::unique_ptr<client::NetworkFrames> network_;
  test_support::PacedFrames paced_{h_};

 private:
  static inline test_support::TestServers* servers_ = nullptr;
};

}  // namespace match_play
