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

  Signal() = default;
  // A copy holds the same listeners under the same ids (a collection that replaces another
  // keeps its listeners) and is not raising.
  Signal(const Signal& other) { *this = other; }
  Signal& operator=(const Signal& other) {
    if (this == &other) return *this;
    std::vector<Slot> slots;
    for (const auto& slot : other.slots_) {
      if (!slot.removed) slots.push_back(slot);
    }
    slots_ = std::move(slots);
    nextId_ = other.nextId_;
    pendingRemoval_ = false;
    return *this;
  }

  ListenerId Add(Function function) {
    const ListenerId id = nextId_++;
    slots_.push_back({id, std::make_shared<Function>(std::move(function)), false});
    return id;
  }

  // A listener removed while the signal is being raised is not called again, and is released
  // once raising has finished.
  void Remove(ListenerId id) {
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
      if (it->id != id || it->removed) continue;
      if (raising_ > 0) {
        it->removed = true;
        pendingRemoval_ = true;
      } else {
        slots_.erase(it);
      }
      return;
    }
  }

  bool Empty() const { return slots_.empty(); }
  void Clear() {
    for (auto& slot : slots_) slot.removed = true;
    pendingRemoval_ = true;
    Compact();
  }

  // Listeners added while raising are first called the next time.
  void Raise(const Args&... args) const {
    const std::size_t count = slots_.size();
    if (count == 0) return;
    ++raising_;
    struct Done {
      const Signal& s;
      ~Done() {
        if (--s.raising_ == 0) s.Compact();
      }
    } done{*this};
    for (std::size_t i = 0; i < count; ++i) {
      if (slots_[i].removed) continue;
      // The function lives in its own allocation: adding listeners meanwhile cannot move it.
      const Function& function = *slots_[i].function;
      function(args...);
    }
  }

 private:
  struct Slot {
    ListenerId id;
    std::shared_ptr<Function> function;
    bool removed;
  };
  void Compact() const {
    if (!pendingRemoval_ || raising_ > 0) return;
    pendingRemoval_ = false;
    std::erase_if(slots_, [](const Slot& slot) { return slot.removed; });
  }
  mutable std::vector<Slot> slots_;
  ListenerId nextId_ = 1;
  mutable int raising_ = 0;
  mutable bool pendingRemoval_ = false;
};

}  // namespace platform::room
