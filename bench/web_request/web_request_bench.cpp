// web-request: the initial-data reply through the web service client (a routine on a harness
// component, the shared pump polled between frames) against libcurl's easy interface fetching
// the same address with the same headers, both from the real back end on loopback.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "backend/api/ServerApi.h"
#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "backend/settings/ClientSettings.h"
#include "engine/testing/harness.h"
#include "platform/net/io_pump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 200;

class Host : public engine::Component {};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

size_t keep(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

}  // namespace

int main() {
  test_support::TestServers servers({.log_requests = false});
  Kavlo::Helpers::GameData::path = test_support::temp_dir() / "web-request-bench.xml";
  Project::Common::Controllers::DataManager::ResetDb();
  Kavlo::Settings::ClientSettings settings;
  settings.backendUrl = servers.api_url();
  settings.makerSiteUrl = servers.api_url();
  Kavlo::Settings::ClientSettings::Install(settings);
  auto& session = Project::Common::Controllers::DataManager::gameData();
  session.localData.DjangoServerAddress = servers.api_url();

  engine::testing::Harness h({.width = 64, .height = 64});  // the picture is not what is measured
  Host* host = &h.scene().create_node("host").add_component<Host>();
  auto& pump = platform::net::IoPump::shared();
  // Frames as fast as they go: the network completes between them, as in the client's loop.
  auto frame = [&] {
    pump.poll();
    h.step_frames(1);
  };

  bool signed_up = false;
  Kavlo::Api::ServerApi::CreateAccount(
      host, [&](std::int64_t, Kavlo::Models::UserModel user) { session.user.token = user.token;
        signed_up = true; },
      [&](std::int64_t code, std::string error, auto) {
        std::fprintf(stderr, "web-request: sign-up failed (%lld %s)\n", static_cast<long long>(code), error.c_str());
        std::exit(1);
      });
  while (!signed_up) frame();

  const std::string version = settings.appVersion;
  const std::string url = servers.api_url() + "/app/v2/initial/?app_version=" + version;
  const std::string authorization = "Authorization: Token " + session.user.token.value_or("");

  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, authorization.c_str());
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);

  std::vector<double> ours, bare;
  for (int round = 0; round < kRounds; ++round) {
    // Alternating, so that both see the same state of the machine and the server.
    bool done = false;
    const auto start = Clock::now();
    Kavlo::Api::ServerApi::GetInitialData(
        host, version, [&](std::int64_t, ::InitialModel) { done = true; },
        [&](std::int64_t code, std::string error, auto) {
          std::fprintf(stderr, "web-request: initial data failed (%lld %s)\n", static_cast<long long>(code),
                       error.c_str());
          std::exit(1);
        });
    while (!done) frame();
    ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    body.clear();
    const auto bare_start = Clock::now();
    if (curl_easy_perform(curl) != CURLE_OK) {
      std::fprintf(stderr, "web-request: the bare request failed\n");
      return 1;
    }
    bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - bare_start).count());
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  const double ours_ms = median(ours), bare_ms = median(bare);
  std::printf("web-request-ours: %.3f ms\n", ours_ms);
  std::printf("web-request-bare-curl: %.3f ms\n", bare_ms);
  std::printf("web-request: %.2f\n", ours_ms / bare_ms);
  return 0;
}
