// Feeds arbitrary bytes as a state patch to a decoder holding a real match state.
#include <cstdint>
#include <string>

#include "match/GameState.h"
#include "platform/room/Errors.h"
#include "platform/room/Handshake.h"
#include "platform/room/StateDecoder.h"
#include "tests/room_client/RoomVectors.h"

namespace {
const std::string kHandshake = tramzo::test::ReadVector("handshake");
const std::string kFullState = tramzo::test::ReadVector("full-state");
volatile std::size_t sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Project::Game::Scripts;
  auto state = std::make_shared<GameState>();
  platform::room::StateDecoder decoder(state);
  decoder.SetTypeIds(platform::room::CheckHandshake(tramzo::test::Bytes(kHandshake), kHandshake.size(), GameState::Declared()));
  decoder.Decode(tramzo::test::Bytes(kFullState), kFullState.size());
  // Listeners walk what the patch produced, as the game's would. A patch may delete a child
  // field, so a collection reached through a record can be null.
  std::size_t seen = 0;
  state->players->OnAdd([&seen](const std::shared_ptr<Player>& p, const std::string& key) { seen += key.size() + p->username.size(); });
  state->players->OnRemove([&seen](const std::shared_ptr<Player>& p, const std::string&) { if (p->painting) seen += p->painting->Size(); });
  for (const auto& [key, player] : state->players->Entries()) {
    player->painting->OnAdd([&seen](const std::shared_ptr<LineStatus>& line, int) { if (line->points) seen += line->points->Size(); });
  }
  try {
    decoder.Decode(data, size);
    decoder.Decode(data, size);
  } catch (const platform::room::ProtocolError&) {
  }
  sink = seen;
  return 0;
}
