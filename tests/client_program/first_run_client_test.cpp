// The client program's headless first run on a fresh data folder against the real servers:
// splash, welcome, guest sign-up, the tutorial drawn through by people's drawings, then the
// first match, each reported on its standard output.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/match_play/match_play_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/finger/SyntheticFinger.h"

namespace startup_test {
namespace {

using namespace std::chrono_literals;

bool Said(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(FirstRunClient, PlaysTheFirstRunAndTheFirstMatchOnAFreshDataFolder) {
  if (!finger::SyntheticFinger::HasDrawings()) GTEST_SKIP() << "no doodle folder to draw from";
  test_support::TestServers servers(match_play::QuickMatches("12"));
  const auto folder = test_support::own_temp_dir("startup") / "first_run_client";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string url = servers.api_url();
  test_support::ServerProcess client(
      "the client",
      {TRAMZO_CLIENT_BINARY, "--headless", "--autoplay", "--scene", "splash", "--data", (folder / "data").string(),
       "--setting", "backend_url=" + url, "--setting", "maker_site_url=" + url, "--setting",
       "room_server_url=" + servers.rooms_url()},
      folder, {});
  ASSERT_EQ(client.finish(240s), 0) << client.output();
  const auto lines = client.lines();
  for (const char* step : {"first run: scene \"welcome\"", "first run: guest account created",
                           "first run: scene \"tutorial\"", "first run: 3 tutorial drawings recognised",
                           "first run: the menu is up on the first competition", "demo: the match started",
                           "demo: the match is over", "demo: done"})
    EXPECT_TRUE(Said(lines, step)) << "missing \"" << step << "\" in:\n" << client.output();
  EXPECT_FALSE(Said(lines, "stopped:")) << client.output();
}

}  // namespace
}  // namespace startup_test
