#pragma once
// Starts the room-framework fixture (tests/fixtures/colyseus-room/server.js) on an ephemeral
// loopback port and stops it again.

#include <string>

#include "tests/support/test_servers.h"

namespace tramzo::test {

class FixtureServer {
 public:
  FixtureServer();

  int Port() const { return port_; }
  std::string Address() const { return "ws://127.0.0.1:" + std::to_string(port_); }

 private:
  test_support::ServerProcess process_;
  int port_ = 0;
};

}  // namespace tramzo::test
