#pragma once
// Requests from a component on the test harness to the real back end, started once per suite.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "backend/api/ServerApi.h"
#include "backend/controllers/DeveloperMode.h"
#include "backend/controllers/WebServiceController.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "backend/settings/ClientSettings.h"
#include "engine/testing/harness_fixture.h"
#include "platform/net/io_pump.h"
#include "tests/backend/test_folder.h"
#include "tests/support/test_servers.h"

namespace web_test {

using Kavlo::Controllers::WebServiceController;
using Kavlo::Models::KavloModel;
using Project::Common::Controllers::DataManager;

class Host : public engine::Component {};

// The room server the back end's address list names when no room server runs beside it.
inline const std::string kListedRoomServer = "ws://127.0.0.1:2567";

// The port of an "http://host:port" address.
inline int port_of(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// What a request reported, call by call.
template <class T>
struct Outcome {
  int successes = 0;
  int errors = 0;
  std::int64_t code = -1;
  std::optional<T> result;
  std::string error;
  std::optional<KavloModel> data;

  bool reported() const { return successes + errors > 0; }
  Kavlo::Api::Success<T> on_success() {
    return [this](std::int64_t c, T r) {
      ++successes;
      code = c;
      result = std::move(r);
    };
  }
  Kavlo::Api::Failure on_error() {
    return [this](std::int64_t c, std::string e, std::optional<KavloModel> d) {
      ++errors;
      code = c;
      error = std::move(e);
      data = std::move(d);
    };
  }
};

class WebTest : public engine::testing::HarnessTest {
 protected:
  static void SetUpTestSuite() { StartServers({}); }
  // For suites that need the servers started with options of their own.
  static void StartServers(test_support::ServerOptions options) {
    servers_ = new test_support::TestServers(std::move(options));
  }
  static void TearDownTestSuite() {
    delete servers_;
    servers_ = nullptr;
  }

  void SetUp() override {
    Kavlo::Helpers::GameData::path = tramzo::testing::freshTestFolder() / "data.xml";
    DataManager::Forget();
    DataManager::ResetDb();
    // A phone that has already read the address list: a failure fetches it and finds no change.
    auto& local = DataManager::gameData().localData;
    local.DjangoServerAddress = servers().api_url();
    local.NodeJsServerAddress = kListedRoomServer;
    Kavlo::Settings::ClientSettings settings;
    settings.backendUrl = servers().api_url();
    settings.makerSiteUrl = servers().api_url();
    Kavlo::Settings::ClientSettings::Install(settings);
    Kavlo::Controllers::DeveloperMode::SetSource({});
    Kavlo::Controllers::web_detail::ForgetAddressState();
    host = &h_.scene().create_node("host").add_component<Host>();
  }

  void TearDown() override {
    Kavlo::Controllers::DeveloperMode::SetSource({});
    Kavlo::Settings::ClientSettings::Install({});
    DataManager::Forget();
  }

 public:
  static test_support::TestServers& servers() { return *servers_; }

  // Steps frames, letting the network complete between them, until `done` or the time is up.
  template <class Done>
  bool run_until(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform::net::IoPump::shared().run_for(std::chrono::milliseconds(5));
      h_.step_frames(1);
    }
    return true;
  }
  // A few more frames, for what should not happen.
  void settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      platform::net::IoPump::shared().run_for(std::chrono::milliseconds(5));
      h_.step_frames(1);
    }
  }

 protected:
  // A guest account made through the game's own call; its token becomes the session's.
  Kavlo::Models::UserModel sign_up() {
    Outcome<Kavlo::Models::UserModel> guest;
    Kavlo::Api::ServerApi::CreateAccount(host, guest.on_success(), guest.on_error());
    EXPECT_TRUE(run_until([&] { return guest.reported(); }));
    EXPECT_EQ(guest.successes, 1) << guest.error;
    if (!guest.result) throw std::runtime_error("guest sign-up failed: " + guest.error);
    DataManager::gameData().user.token = guest.result->token;
    return *guest.result;
  }

  Host* host = nullptr;

 private:
  static inline test_support::TestServers* servers_ = nullptr;
};

}  // namespace web_test
