// Feeds arbitrary bytes as a state patch to a decoder holding a real match state.
#include <cstdint>
#include <fstream>
#include <string>

#include "match/GameState.h"
#include "platform/room/Errors.h"
#include "platform/room/Handshake.h"
#include "platform/room/StateDecoder.h"

namespace {

std::string Vector(const char* name) {
  std::ifstream file(std::string(TRAMZO_SOURCE_DIR) + "/tests/fixtures/colyseus-room/vectors/" + name + ".hex");
  std::string hex, bytes;
  file >> hex;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

const std::string kHandshake = Vector("handshake");
const std::string kFullState = Vector("full-state");

const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

}  // namespace

static volatile std::size_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Project::Game::Scripts;
  auto state = std::make_shared<GameState>();
  platform::room::StateDecoder decoder(state);
  decoder.SetTypeIds(platform::room::CheckHandshake(Bytes(kHandshake), kHandshake.size(), GameState::Declared()));
  decoder.Decode(Bytes(kFullState), kFullState.size());
  // Listeners walk what the patch produced, as the game's would.
  std::size_t seen = 0;
  state->players->OnAdd([&seen](const std::shared_ptr<Player>& p, const std::string& key) { seen += key.size() + p->username.size(); });
  state->players->OnRemove([&seen](const std::shared_ptr<Player>& p, const std::string&) { seen += p->painting->Size(); });
  for (const auto& [key, player] : state->players->Entries()) {
    player->painting->OnAdd([&seen](const std::shared_ptr<LineStatus>& line, int) { seen += line->points->Size(); });
  }
  try {
    decoder.Decode(data, size);
    decoder.Decode(data, size);
  } catch (const platform::room::ProtocolError&) {
  }
  sink = seen;
  return 0;
}
