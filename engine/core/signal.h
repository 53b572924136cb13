#pragma once
// A list of callbacks raised together: scene notices, button taps, value changes. Listeners
// may connect and disconnect while the signal is being raised.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;
  using Id = std::uint64_t;

  // `owner` (optional) lets disconnect_owner() remove every listener of one object at once.
  Id connect(Callback callback, const void* owner = nullptr) {
    const Id id = ++last_id_;
    listeners_.push_back({id, owner, std::make_shared<Callback>(std::move(callback))});
    return id;
  }
  void disconnect(Id id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
  }
  void disconnect_owner(const void* owner) {
    std::erase_if(listeners_, [owner](const Listener& l) { return l.owner == owner; });
  }
  void clear() { listeners_.clear(); }
  std::size_t listener_count() const { return listeners_.size(); }
  bool empty() const { return listeners_.empty(); }

  // Calls every listener connected when raising begins and still connected when its turn comes.
  void emit(Args... args) const {
    const auto snapshot = listeners_;
    for (const auto& listener : snapshot) {
      if (!connected(listener.id)) continue;
      (*listener.callback)(args...);
    }
  }

 private:
  struct Listener {
    Id id;
    const void* owner;
    std::shared_ptr<Callback> callback;
  };
  bool connected(Id id) const {
    for (const auto& l : listeners_)
      if (l.id == id) return true;
    return false;
  }
  std::vector<Listener> listeners_;
  Id last_id_ = 0;
};

}  // namespace engine
