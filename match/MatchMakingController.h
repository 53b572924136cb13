#pragma once
// The matchmaking page: owns the room handle and the per-match settings (the match context).

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "match/MatchContext.h"

namespace Project::Game::Scripts {

class MatchMakingController : public engine::Component, public MatchMakingContext {
 public:
  static void reflect(engine::Reflection<MatchMakingController>&) {}
};

}  // namespace Project::Game::Scripts
