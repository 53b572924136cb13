#pragma once
// The round controller of the game scene (and of the tutorial's drawing round).

#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "match/MatchContext.h"

namespace Project::Game::Scripts {

class GameManager : public engine::Component, public GameContext {
 public:
  enum class QuestionMode { Exercise = 0, Competition = 1, Challenge = 2 };
  enum class ScoringMethod { Time = 0, MaxDrawingCount = 1 };

  // Match settings given by the loader; the client does not branch on the last three.
  inline static float _answeringTime = 20;
  inline static ScoringMethod _scoringMethod = ScoringMethod::MaxDrawingCount;
  inline static bool _canUseHelpFreezeTime = false;
  inline static QuestionMode _questionMode = QuestionMode::Competition;

  void on_destroy() override;

  static void reflect(engine::Reflection<GameManager>&) {}
};

}  // namespace Project::Game::Scripts
