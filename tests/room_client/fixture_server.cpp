/*
 * Launches the Node fixture, then blocks for up to 30 seconds until a "listening " line arrives,
 * whose text from character 10 on becomes the port.
 */
#include "tests/room_client/fixture_server.h"

namespace tramzo::test {

FixtureServer::FixtureServer()
    : process_("the room fixture (is node installed and `./tramzo deps` done?)", {"node", "server.js"},
               std::string(TRAMZO_SOURCE_DIR) + "/tests/fixtures/colyseus-room", {}) {
  port_ = std::stoi(process_.wait_for(
      [](const std::string& line) { return line.rfind("listening ", 0) == 0 ? line.substr(10) : std::string(); },
      std::chrono::seconds(30)));
}

}  // namespace tramzo::test
