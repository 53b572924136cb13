#pragma once
// Starts the room-framework fixture (tests/fixtures/colyseus-room/server.js) on an ephemeral
// loopback port and stops it again.

#include <string>
#include <sys/types.h>

namespace tramzo::test {

class FixtureServer {
 public:
  FixtureServer();
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  int Port() const { return port_; }
  std::string Address() const { return "ws://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int port_ = 0;
};

}  // namespace tramzo::test
