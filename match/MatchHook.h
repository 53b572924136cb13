#pragma once
// A hook of the match context: one action that the round controller of the game scene puts in
// place and the matchmaking page raises. The hook belongs to the component that set it; once
// that component is destroyed the hook reads as unset, so a raise never reaches a controller
// that has gone (the owner also clears it on its way out).

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/object.h"

namespace Project::Game::Scripts {

template <class... Args>
class MatchHook {
 public:
  using Action = std::function<void(Args...)>;

  void Set(const engine::Object& owner, Action action) {
    action_ = std::move(action);
    owner_ = &owner;
    alive_ = owner.alive_flag();
  }
  void Clear() {
    action_ = nullptr;
    owner_ = nullptr;
    alive_.reset();
  }
  // Clears the hook only if `owner` set it: a newer scene's hook stays.
  void ClearOwnedBy(const engine::Object& owner) {
    if (owner_ == &owner) Clear();
  }
  bool IsSet() const { return action_ && alive_ && *alive_; }
  bool IsOwnedBy(const engine::Object& owner) const { return IsSet() && owner_ == &owner; }

  // Runs the action if it is set; the action may set or clear the hook meanwhile.
  void Raise(Args... args) const {
    if (!IsSet()) return;
    const Action action = action_;
    action(args...);
  }

 private:
  Action action_;
  const engine::Object* owner_ = nullptr;
  std::shared_ptr<const bool> alive_;
};

}  // namespace Project::Game::Scripts
