#pragma once
// A list of listeners that may be added and removed while it is being raised.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::room {

// Identifies one listener so that it can be removed again; 0 is never used.
using ListenerId = std::uint64_t;

template <class... Args>
class Signal {
 public:
  using Function = std::function<void(Args...)>;

  ListenerId Add(Function function) {
    const ListenerId id = nextId_++;
    slots_.push_back({id, std::make_shared<Function>(std::move(function))});
    return id;
  }

  void Remove(ListenerId id) {
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
      if (it->id == id) {
        slots_.erase(it);
        return;
      }
    }
  }

  bool Empty() const { return slots_.empty(); }
  void Clear() { slots_.clear(); }

  // Listeners added while raising are not called this time; removed ones still hold their
  // function alive until they return.
  void Raise(const Args&... args) const {
    if (slots_.empty()) return;
    if (slots_.size() == 1) {
      const auto function = slots_.front().function;
      (*function)(args...);
      return;
    }
    const auto snapshot = slots_;
    for (const auto& slot : snapshot) (*slot.function)(args...);
  }

 private:
  struct Slot {
    ListenerId id;
    std::shared_ptr<Function> function;
  };
  std::vector<Slot> slots_;
  ListenerId nextId_ = 1;
};

}  // namespace platform::room
