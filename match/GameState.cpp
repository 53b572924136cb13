#include "match/GameState.h"

namespace Project::Game::Scripts {

using room::FieldOf;
using room::SchemaDefinition;

const SchemaDefinition& Point::Declared() {
  static const auto d = SchemaDefinition::Make<Point>("Point", {FieldOf<&Point::x>(0, "x"), FieldOf<&Point::y>(1, "y")});
  return d;
}

const SchemaDefinition& LineStatus::Declared() {
  static const auto d = SchemaDefinition::Make<LineStatus>("LineStatus", {FieldOf<&LineStatus::points>(0, "points")});
  return d;
}

const SchemaDefinition& PairWord::Declared() {
  static const auto d = SchemaDefinition::Make<PairWord>(
      "PairWord", {FieldOf<&PairWord::firstWord>(0, "firstWord"), FieldOf<&PairWord::twoWord>(1, "twoWord"),
                   FieldOf<&PairWord::firstWordScore>(2, "firstWordScore"),
                   FieldOf<&PairWord::twoWordScore>(3, "twoWordScore")});
  return d;
}

const SchemaDefinition& Player::Declared() {
  static const auto d = SchemaDefinition::Make<Player>(
      "Player", {FieldOf<&Player::id>(0, "id"), FieldOf<&Player::status>(1, "status"),
                 FieldOf<&Player::username>(2, "username"), FieldOf<&Player::xp>(3, "xp"),
                 FieldOf<&Player::avatar>(4, "avatar"), FieldOf<&Player::painting>(5, "painting"),
                 FieldOf<&Player::currentPaint>(6, "currentPaint"), FieldOf<&Player::point>(7, "point"),
                 FieldOf<&Player::corrects>(8, "corrects")});
  return d;
}

const SchemaDefinition& GameState::Declared() {
  static const auto d = SchemaDefinition::Make<GameState>(
      "GameState", {FieldOf<&GameState::timerStart>(0, "timerStart"), FieldOf<&GameState::gameStatus>(1, "gameStatus"),
                    FieldOf<&GameState::players>(2, "players"), FieldOf<&GameState::words>(3, "words")});
  return d;
}

}  // namespace Project::Game::Scripts
