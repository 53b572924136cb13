/*
 * Holds the data of one match as plain members that start at zero or empty, nested from GameState
 * through its players to their paintings and points. In each class definition() answers for an
 * object and declared() for the type, both with the same table. A member takes part in that table
 * only through its entry in GameState.cpp, so adding one here means adding it there too. The enums
 * name the raw status numbers.
 */
#pragma once
// The match room's synchronised state, laid out exactly as the room server declares it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/room/schema.h"

namespace Project::Game::Scripts {

namespace room = platform::room;

// These numbers are the values carried in GameState::gameStatus, so they cannot be renumbered
// freely.
enum class GameStatus : std::uint8_t {
  Unknown = 0,
  PendingForUser = 1,
  Started = 2,
  Ended = 3,
  PendingForInitScene = 4,
};

enum class PlayerStatus : std::int32_t {
  Unknown = 0,
  Connected = 1,
  PendingForReconnection = 2,
  ConnectionLose = 3,
};

class Point : public room::Schema {
 public:
  float x = 0;
  float y = 0;
  const room::SchemaDefinition& definition() const override { return declared(); }
  static const room::SchemaDefinition& declared();
};

class LineStatus : public room::Schema {
 public:
  std::shared_ptr<room::ArraySchema<Point>> points = std::make_shared<room::ArraySchema<Point>>();
  const room::SchemaDefinition& definition() const override { return declared(); }
  static const room::SchemaDefinition& declared();
};

class PairWord : public room::Schema {
 public:
  std::uint16_t firstWord = 0;
  std::uint16_t twoWord = 0;
  std::uint16_t firstWordScore = 0;
  std::uint16_t twoWordScore = 0;
  const room::SchemaDefinition& definition() const override { return declared(); }
  static const room::SchemaDefinition& declared();
};

class Player : public room::Schema {
 public:
  std::int32_t id = 0;
  std::uint8_t status = 0;
  std::string username;
  std::uint16_t xp = 0;
  std::string avatar;
  std::shared_ptr<room::ArraySchema<LineStatus>> painting = std::make_shared<room::ArraySchema<LineStatus>>();
  std::uint8_t currentPaint = 0;
  std::uint8_t point = 0;
  std::uint8_t corrects = 0;

  // The cast does no range check: a status of 9 gives a PlayerStatus that equals no enumerator, so
  // a switch over it needs a default.
  PlayerStatus Status() const { return static_cast<PlayerStatus>(status); }
  const room::SchemaDefinition& definition() const override { return declared(); }
  static const room::SchemaDefinition& declared();
};

class GameState : public room::Schema {
 public:
  std::uint8_t timerStart = 0;
  std::uint8_t gameStatus = 0;
  // Keyed by session id: OnPlayerRemove compares the key with the room's own session_id().
  std::shared_ptr<room::MapSchema<Player>> players = std::make_shared<room::MapSchema<Player>>();
  std::shared_ptr<room::ArraySchema<PairWord>> words = std::make_shared<room::ArraySchema<PairWord>>();

  GameStatus Status() const { return static_cast<GameStatus>(gameStatus); }
  const room::SchemaDefinition& definition() const override { return declared(); }
  static const room::SchemaDefinition& declared();
};

}  // namespace Project::Game::Scripts
