#pragma once
// Ties the network to the frame loop: the pump is polled once at the start of every frame,
// before any component updates, so web and room callbacks run on the main thread between the
// frame's input and its updates, and nothing waits for the network inside a frame.

#include "base/signal.h"
#include "engine/core/engine.h"
#include "platform/net/io_pump.h"

namespace client {

class NetworkFrames {
 public:
  explicit NetworkFrames(engine::Engine& engine, platform::net::IoPump& pump = platform::net::IoPump::shared());
  ~NetworkFrames();
  NetworkFrames(const NetworkFrames&) = delete;
  NetworkFrames& operator=(const NetworkFrames&) = delete;

 private:
  engine::Engine& engine_;
  base::ListenerId listener_;
};

}  // namespace client
