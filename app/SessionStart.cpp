/*
 * Fills the shared session from the back end. StartSession asks for a guest account when the token
 * is missing or empty, saves the user it gets and goes on to LoadInitialData; with a token it goes
 * there at once. Both write into the object that DataManager::gameData() returns, and a failed
 * request reaches done with its code and error text.
 */
#include "app/SessionStart.h"

#include "backend/api/ServerApi.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"

namespace client {

using Project::Common::Controllers::DataManager;

void LoadInitialData(engine::Component* host, std::function<void(bool ok, const std::string& error)> done) {
  Kavlo::Api::ServerApi::GetInitialData(
      host, Kavlo::Settings::ClientSettings::Current().appVersion,
      [done](std::int64_t, InitialModel initial) {
        auto& data = DataManager::gameData();
        // Set aside because the reply's user replaces the whole record below, token included.
        const auto token = data.user.token;
        if (initial.user) data.user = *initial.user;
        data.user.token = token;
        if (initial.config) data.config = *initial.config;
        data.Rooms = initial.Rooms;
        data.pencils = initial.pencils;
        data.Save();
        done(true, {});
      },
      [done](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel>) {
        done(false, "initial data: " + std::to_string(code) + " " + error);
      });
}

void StartSession(engine::Component* host, std::function<void(bool ok, const std::string& error)> done) {
  if (DataManager::gameData().user.token.value_or("").empty()) {
    // The host may be destroyed before the reply comes; the weak handle then gives null instead of
    // a dangling pointer.
    engine::Weak<engine::Component> weak(host);
    Kavlo::Api::ServerApi::CreateAccount(
        host,
        [weak, done](std::int64_t, Kavlo::Models::UserModel user) {
          DataManager::gameData().user = std::move(user);
          DataManager::gameData().Save();
          if (engine::Component* alive = weak.get()) LoadInitialData(alive, done);
        },
        [done](std::int64_t code, std::string error, std::optional<Kavlo::Models::KavloModel>) {
          done(false, "guest account: " + std::to_string(code) + " " + error);
        });
    return;
  }
  LoadInitialData(host, std::move(done));
}

}  // namespace client
