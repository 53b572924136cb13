// Decode time of a state patch that appends 60 points to each of 4 players' current lines (made
// by the real schema encoder), with the listeners a rival board would have, and the encoded
// size of one "updatePoints" message.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "match/GameState.h"
#include "match/RoomMessages.h"
#include "platform/room/handshake.h"
#include "platform/room/protocol.h"
#include "platform/room/state_decoder.h"
#include "tests/room_client/room_vectors.h"

int main() {
  using namespace Project::Game::Scripts;
  using Clock = std::chrono::steady_clock;
  const std::string handshake = tramzo::test::ReadVector("handshake");
  const std::string full = tramzo::test::ReadVector("full-state");
  const std::string patch = tramzo::test::ReadVector("patch-append-points");
  // The type ids come from the handshake once and are handed to every round's decoder, so checking
  // the handshake never enters the timing.
  const auto typeIds = platform::room::check_handshake(tramzo::test::Bytes(handshake), handshake.size(), GameState::declared());

  constexpr int kRounds = 3000;
  std::vector<double> micros;
  micros.reserve(kRounds);
  std::size_t pointsSeen = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Each round starts from a new state and decoder brought up to the full state, because the
    // patch extends that state; reusing them would apply the same patch on top of itself.
    auto state = std::make_shared<GameState>();
    platform::room::StateDecoder decoder(state);
    decoder.set_type_ids(typeIds);
    decoder.decode(tramzo::test::Bytes(full), full.size());
    for (const auto& [key, player] : state->players->entries()) {
      // The listener goes on the last line of each player's painting, so every player in the full
      // state must have at least one line; with none, size() - 1 would not be a usable index.
      player->painting->at(player->painting->size() - 1)->points->on_add(
          [&pointsSeen](const std::shared_ptr<Point>& p, int) { pointsSeen += p->x >= 0; });
    }
    // Only the patch decode runs between the two clock readings; decoding the full state and
    // attaching the listeners stay outside.
    const auto start = Clock::now();
    decoder.decode(tramzo::test::Bytes(patch), patch.size());
    const auto end = Clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  // Guards the timings against a patch that was only partly applied: 4 players × 60 points is 240
  // a round, 720,000 over 3000 rounds. A point with a negative x is not counted, so it fails the
  // run too.
  if (pointsSeen != static_cast<std::size_t>(kRounds) * 240) {
    std::fprintf(stderr, "patch-decode: expected 240 points per round, saw %zu in all\n", pointsSeen);
    return 1;
  }
  std::sort(micros.begin(), micros.end());
  const auto message = platform::room::encode_room_data(message::kUpdatePoints, UpdatePointsPayload(true, 123.5f, 456.25f));
  std::printf("patch-decode-bytes: %zu bytes\n", patch.size());
  std::printf("patch-decode-p90: %.2f us\n", micros[micros.size() * 9 / 10]);
  std::printf("update-points-message: %zu bytes\n", message.size());
  std::printf("patch-decode: %.2f us\n", micros[micros.size() / 2]);
  return 0;
}
