#pragma once
// The one I/O pump of the process: every socket and network timer completes through it, and
// poll() runs the completed handlers on the calling thread. The client's frame loop polls it
// once per frame on the main thread, so network callbacks run between frames and never block one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace platform::net {

class IoPump {
 public:
  IoPump();
  ~IoPump();
  IoPump(const IoPump&) = delete;
  IoPump& operator=(const IoPump&) = delete;

  // Runs every handler that is ready and returns at once; the count of handlers run.
  std::size_t poll();
  // Waits up to `limit` for work and runs what completes (tools, tests, benchmarks; never in a
  // frame).
  std::size_t run_for(std::chrono::milliseconds limit);
  // Runs until `done` answers true or `limit` passes; whether `done` answered true.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

  // Runs `work` from a later poll (never inside this call). Safe from any thread: a worker
  // hands its result to the main thread this way.
  void post(std::function<void()> work);

  // The process's pump, made on first use; the client's frame loop polls this one.
  static IoPump& shared();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
