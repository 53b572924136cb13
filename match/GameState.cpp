/*
 * Builds, for each state class, the table that ties its members to slot numbers and field names.
 * Each declared() makes its table on the first call, in a function-local static, and returns the
 * same reference from then on, so first use is thread-safe and callers may keep the reference. The
 * definition() overrides in the header hand out these same tables.
 */
#include "match/GameState.h"

namespace Project::Game::Scripts {

using room::field_of;
using room::SchemaDefinition;

const SchemaDefinition& Point::declared() {
  static const auto d = SchemaDefinition::make<Point>("Point", {field_of<&Point::x>(0, "x"), field_of<&Point::y>(1, "y")});
  return d;
}

const SchemaDefinition& LineStatus::declared() {
  static const auto d = SchemaDefinition::make<LineStatus>("LineStatus", {field_of<&LineStatus::points>(0, "points")});
  return d;
}

const SchemaDefinition& PairWord::declared() {
  static const auto d = SchemaDefinition::make<PairWord>(
      "PairWord", {field_of<&PairWord::firstWord>(0, "firstWord"), field_of<&PairWord::twoWord>(1, "twoWord"),
                   field_of<&PairWord::firstWordScore>(2, "firstWordScore"),
                   field_of<&PairWord::twoWordScore>(3, "twoWordScore")});
  return d;
}

const SchemaDefinition& Player::declared() {
  static const auto d = SchemaDefinition::make<Player>(
      "Player", {field_of<&Player::id>(0, "id"), field_of<&Player::status>(1, "status"),
                 field_of<&Player::username>(2, "username"), field_of<&Player::xp>(3, "xp"),
                 field_of<&Player::avatar>(4, "avatar"), field_of<&Player::painting>(5, "painting"),
                 field_of<&Player::currentPaint>(6, "currentPaint"), field_of<&Player::point>(7, "point"),
                 field_of<&Player::corrects>(8, "corrects")});
  return d;
}

const SchemaDefinition& GameState::declared() {
  // Field names are matched as text elsewhere: OnGameChange compares a change's field with
  // "timerStart" and "gameStatus", so a name altered here alone would stop those changes being
  // handled.
  static const auto d = SchemaDefinition::make<GameState>(
      "GameState", {field_of<&GameState::timerStart>(0, "timerStart"), field_of<&GameState::gameStatus>(1, "gameStatus"),
                    field_of<&GameState::players>(2, "players"), field_of<&GameState::words>(3, "words")});
  return d;
}

}  // namespace Project::Game::Scripts
