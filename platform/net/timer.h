#pragma once
// A function run once after a delay, from the pump's poll, unless its handle is dropped first.

#include <chrono>
#include <functional>
#include <memory>

namespace platform::net {

class IoPump;

class Timer {
 public:
  static std::unique_ptr<Timer> start(IoPump& pump, std::chrono::milliseconds delay, std::function<void()> fire);
  virtual ~Timer() = default;
};

}  // namespace platform::net
