#pragma once
// A list of listeners raised together: button taps, scene notices, room state changes, value
// changes. One rule holds for everything a listener may do to the signal that is calling it:
//
// - Raising calls the listeners connected when it began, in the order they were connected.
// - A listener disconnected while raising (by id, by owner or by clear()) is not called once
//   that happens, even if its turn in this raising has not come yet.
// - A listener connected while raising is first called by the next raising.
// - Raising again from inside a listener (re-entrant raising) is a raising of its own: it calls
//   the listeners connected when it begins, then the outer raising carries on, skipping any
//   listener disconnected meanwhile.
// - Assigning to a signal while it is raising acts as clear() followed by connecting the
//   other's listeners; destroying it while raising (a listener deletes its owner) ends the
//   raising after that listener, without touching freed memory.
// - A listener that throws ends the raising; the exception reaches the caller of emit() and the
//   signal stays usable.
//
// A copy holds the same listeners under the same ids and shares their callbacks (a room
// collection the server replaces hands its listeners on to the new one); it is not raising.
// Ids are unique across all signals: disconnecting an id from a signal that does not hold it
// does nothing (a room collection removes one id from its add, remove and change signals).
// A signal is used on one thread at a time; only the id counter is shared between threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// Names one connected listener; 0 is never given out, so it may mean "none".
using ListenerId = std::uint64_t;

namespace detail {
inline ListenerId next_listener_id() {
  static std::atomic<ListenerId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal& other) : state_(other.copy_state()) {}
  Signal(Signal&& other) noexcept : state_(std::move(other.state_)) {}
  Signal& operator=(const Signal& other) {
    if (this != &other) replace_state(other.copy_state());
    return *this;
  }
  Signal& operator=(Signal&& other) noexcept {
    if (this != &other) replace_state(std::move(other.state_));
    return *this;
  }
  ~Signal() { replace_state(nullptr); }

  // `owner` (optional) lets disconnect_owner() remove every listener of one object at once.
  ListenerId connect(Callback callback, const void* owner = nullptr) {
    if (!state_) state_ = std::make_shared<State>();
    const ListenerId id = detail::next_listener_id();
    state_->slots.push_back({id, owner, std::make_shared<const Callback>(std::move(callback)), false});
    ++state_->live;
    return id;
  }

  // False when no listener of that id is connected (already removed, or another signal's).
  bool disconnect(ListenerId id) {
    if (!state_) return false;
    for (std::size_t i = 0; i < state_->slots.size(); ++i) {
      if (state_->slots[i].id == id && !state_->slots[i].removed) {
        state_->remove(i);
        return true;
      }
    }
    return false;
  }

  // Listeners connected without an owner are only removed by id or by clear().
  void disconnect_owner(const void* owner) {
    if (!state_ || owner == nullptr) return;
    for (std::size_t i = state_->slots.size(); i-- > 0;) {
      if (state_->slots[i].owner == owner && !state_->slots[i].removed) state_->remove(i);
    }
  }

  void clear() {
    if (state_) state_->remove_all();
  }

  bool empty() const { return listener_count() == 0; }
  std::size_t listener_count() const { return state_ ? state_->live : 0; }

  void emit(const Args&... args) const {
    if (!state_ || state_->live == 0) return;
    // Held here so that a listener may destroy or reassign this signal.
    const std::shared_ptr<State> state = state_;
    const std::size_t count = state->slots.size();
    const Raising raising(*state);
    for (std::size_t i = 0; i < count; ++i) {
      if (state->slots[i].removed) continue;
      // Its own allocation: a listener connected meanwhile may move the slots, not the callback.
      const Callback& callback = *state->slots[i].callback;
      callback(args...);
    }
  }

 private:
  struct Slot {
    ListenerId id;
    const void* owner;
    std::shared_ptr<const Callback> callback;
    bool removed;
  };

  // Removed slots stay in place, marked, while any raising runs, so that the positions a
  // raising walks stay valid; they are dropped when the outermost raising ends.
  struct State {
    std::vector<Slot> slots;
    std::size_t live = 0;
    int raising = 0;
    bool has_removed = false;

    void remove(std::size_t i) {
      --live;
      if (raising > 0) {
        slots[i].removed = true;
        has_removed = true;
      } else {
        slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    void remove_all() {
      live = 0;
      if (raising > 0) {
        for (auto& slot : slots) slot.removed = true;
        has_removed = true;
      } else {
        slots.clear();
      }
    }
    void compact() {
      if (raising > 0 || !has_removed) return;
      has_removed = false;
      std::erase_if(slots, [](const Slot& slot) { return slot.removed; });
    }
  };

  class Raising {
   public:
    explicit Raising(State& state) : state_(state) { ++state_.raising; }
    ~Raising() {
      --state_.raising;
      state_.compact();
    }
    Raising(const Raising&) = delete;
    Raising& operator=(const Raising&) = delete;

   private:
    State& state_;
  };

  std::shared_ptr<State> copy_state() const {
    if (!state_ || state_->live == 0) return nullptr;
    auto copy = std::make_shared<State>();
    copy->slots.reserve(state_->live);
    for (const auto& slot : state_->slots) {
      if (!slot.removed) copy->slots.push_back(slot);
    }
    copy->live = copy->slots.size();
    return copy;
  }

  // A raising in progress keeps the old state alive; it must call nothing more.
  void replace_state(std::shared_ptr<State> state) {
    if (state_ && state_->raising > 0) state_->remove_all();
    state_ = std::move(state);
  }

  std::shared_ptr<State> state_;
};

}  // namespace base
