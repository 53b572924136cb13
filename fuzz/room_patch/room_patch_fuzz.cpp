// Feeds arbitrary bytes as a state patch to a decoder holding a real match state.
#include <cstdint>
#include <string>

#include "match/GameState.h"
#include "platform/room/errors.h"
#include "platform/room/handshake.h"
#include "platform/room/state_decoder.h"
#include "tests/room_client/room_vectors.h"

namespace {
const std::string kHandshake = tramzo::test::ReadVector("handshake");
const std::string kFullState = tramzo::test::ReadVector("full-state");
volatile std::size_t sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Project::Game::Scripts;
  auto state = std::make_shared<GameState>();
  platform::room::StateDecoder decoder(state);
  decoder.set_type_ids(platform::room::check_handshake(tramzo::test::Bytes(kHandshake), kHandshake.size(), GameState::declared()));
  decoder.decode(tramzo::test::Bytes(kFullState), kFullState.size());
  // Listeners walk what the patch produced, as the game's would. A patch may delete a child
  // field, so a collection reached through a record can be null.
  std::size_t seen = 0;
  state->players->on_add([&seen](const std::shared_ptr<Player>& p, const std::string& key) { seen += key.size() + p->username.size(); });
  state->players->on_remove([&seen](const std::shared_ptr<Player>& p, const std::string&) { if (p->painting) seen += p->painting->size(); });
  for (const auto& [key, player] : state->players->entries()) {
    player->painting->on_add([&seen](const std::shared_ptr<LineStatus>& line, int) { if (line->points) seen += line->points->size(); });
  }
  try {
    decoder.decode(data, size);
    decoder.decode(data, size);
  } catch (const platform::room::ProtocolError&) {
  }
  sink = seen;
  return 0;
}
