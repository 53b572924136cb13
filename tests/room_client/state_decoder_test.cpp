// The state decoder on states made by the real schema encoder (committed vectors) and on hostile
// bytes.
#include <gtest/gtest.h>

#include "match/GameState.h"
#include "platform/room/errors.h"
#include "platform/room/handshake.h"
#include "platform/room/state_decoder.h"
#include "tests/room_client/exact_buffer.h"
#include "tests/room_client/room_vectors.h"

namespace {

using namespace Project::Game::Scripts;
using platform::room::DataChange;
using platform::room::ProtocolError;
using platform::room::StateDecoder;
using platform::room::value_as;
using tramzo::test::ExactBuffer;

// The common starting point of these tests: a decoder that has passed the handshake and applied
// the full state. state is declared before decoder because the decoder is built from it.
struct Decoded {
  std::shared_ptr<GameState> state = std::make_shared<GameState>();
  StateDecoder decoder{state};

  Decoded() {
    const std::string handshake = tramzo::test::ReadVector("handshake");
    // This must come before the first decode: the handshake is checked against the client's own
    // schema, and the check yields the type ids the decoder is then given.
    decoder.set_type_ids(platform::room::check_handshake(reinterpret_cast<const std::uint8_t*>(handshake.data()),
                                                      handshake.size(), GameState::declared()));
    Apply("full-state");
  }
  // The vectors are recorded steps that build on one another, so apply them in order. The bytes
  // are gone when this returns, while the tests go on reading the state, so nothing decoded may
  // point into them.
  void Apply(const std::string& vector) {
    const std::string bytes = tramzo::test::ReadVector(vector);
    decoder.decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
};

TEST(StateDecoder, AppliesTheRealEncodersStatesAndPatchesWithNotifications) {
  Decoded d;
  const auto& state = *d.state;
  EXPECT_EQ(state.Status(), GameStatus::Started);
  ASSERT_EQ(state.players->size(), 4u);
  ASSERT_EQ(state.words->size(), 3u);
  EXPECT_EQ(state.words->at(2)->firstWord, 20);
  const auto entries = state.players->entries();
  EXPECT_EQ(entries[0].first, "session0");
  EXPECT_EQ(entries[3].first, "session3");
  const auto first = state.players->get("session0");
  // The name is not ASCII, so this also checks that multi-byte text comes through unchanged.
  EXPECT_EQ(first->username, "بازیکن-0");
  EXPECT_EQ(first->id, 100);
  EXPECT_EQ(state.players->get("session3")->xp, 15);
  ASSERT_EQ(first->painting->size(), 1u);
  const auto firstLine = first->painting->at(0);
  ASSERT_EQ(firstLine->points->size(), 1u);
  EXPECT_EQ(firstLine->points->at(0)->x, 1.5f);
  EXPECT_EQ(firstLine->points->at(0)->y, -2.25f);

  // 60 points appended to each player's current line.
  int added = 0;
  std::vector<int> indexes;
  for (const auto& [key, player] : entries) {
    player.get()->painting->at(0)->points->on_add([&](const std::shared_ptr<Point>&, int index) {
      // The calls are all counted but only the first three indexes kept. Each line already has
      // point 0, so new points start at 1.
      ++added;
      if (indexes.size() < 3) indexes.push_back(index);
    });
  }
  d.Apply("patch-append-points");
  // Four players with 60 new points each.
  EXPECT_EQ(added, 240);
  EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(firstLine->points->size(), 61u);
  // Index 0 is the point from the full state, so index 60 is the last one appended, number 59
  // counting from 0: 59 * 3 = 177, which the remainder by 500 leaves as it is.
  EXPECT_EQ(firstLine->points->at(60)->y, static_cast<float>((59 * 3) % 500));

  // A score with a cleared painting, and a player leaving.
  std::vector<std::string> changes;
  first->on_change([&](const std::vector<DataChange>& list) {
    for (const auto& c : list) {
      // This field holds a collection, which cannot be read as an int; its replacement is checked
      // separately below.
      if (c.field == "painting") continue;
      changes.push_back(std::string(c.field) + ":" + std::to_string(value_as<int>(c.previous_value)) + "->" +
                        std::to_string(value_as<int>(c.value)));
    }
  });
  int linesRemoved = 0;
  // Keeps the old array reachable after the patch has put a new one in its place. The removal of
  // its line is reported to the listeners set on it.
  const auto oldPainting = first->painting;
  oldPainting->on_remove([&](const std::shared_ptr<LineStatus>& line, int) {
    ++linesRemoved;
    EXPECT_EQ(line, firstLine);
  });
  std::vector<std::string> playersRemoved;
  state.players->on_remove([&](const std::shared_ptr<Player>& p, const std::string& key) {
    playersRemoved.push_back(key + "/" + std::to_string(p->id));
  });
  // The drop expected below is 128: 65 references for the removed player, 64 for the cleared
  // painting, less 1 for the new empty one.
  const std::size_t trackedBefore = d.decoder.tracked_references();
  d.Apply("patch-replace-and-remove");
  EXPECT_EQ(changes, (std::vector<std::string>{"point:0->9", "currentPaint:0->1"}));
  EXPECT_EQ(linesRemoved, 1);
  EXPECT_NE(first->painting, oldPainting);
  EXPECT_EQ(first->painting->size(), 0u);
  EXPECT_EQ(playersRemoved, std::vector<std::string>{"session3/103"});
  EXPECT_EQ(state.players->size(), 3u);
  // The removed player and the cleared strokes are no longer tracked: the player, its painting,
  // the line, the line's points and 61 points; the cleared painting likewise; less the new one.
  EXPECT_EQ(trackedBefore - d.decoder.tracked_references(), (1u + 1 + 1 + 1 + 61) + (1 + 1 + 1 + 61) - 1);
}

TEST(StateDecoder, RemovingOneCollectionListenerKeepsTheOthers) {
  Decoded d;
  std::vector<std::string> removed;
  const auto onAdd = d.state->players->on_add([](const std::shared_ptr<Player>&, const std::string&) {});
  d.state->players->on_remove([&](const std::shared_ptr<Player>&, const std::string& key) { removed.push_back(key); });
  // Listeners for adding and removing are taken off through the same call, so their handles must
  // not clash: dropping the add listener has to leave the remove listener working.
  d.state->players->remove_listener(onAdd);
  d.Apply("patch-replace-and-remove");
  EXPECT_EQ(removed, std::vector<std::string>{"session3"});
}

TEST(StateDecoder, ReplacesArrayItemsInPlace) {
  Decoded d;
  d.Apply("patch-append-points");
  d.Apply("patch-replace-and-remove");
  auto& words = *d.state->words;
  // A copy of the pointers. It keeps the old pairs alive, so a new pair cannot take over an old
  // address and pass for the same object.
  const auto before = words.to_vector();
  ASSERT_EQ(before.size(), 3u);
  std::vector<std::string> events;
  const auto note = [&](const char* what) {
    // what is captured by value because the returned lambda outlives this call; events belongs to
    // the test and is shared by all three listeners.
    return [&events, what](const std::shared_ptr<PairWord>& pair, int index) {
      events.push_back(std::string(what) + " " + std::to_string(index) + ":" + std::to_string(pair->firstWord));
    };
  };
  words.on_add(note("add"));
  words.on_remove(note("remove"));
  words.on_change(note("change"));
  const std::size_t trackedBefore = d.decoder.tracked_references();
  d.Apply("patch-replace-words");
  // First, middle and last are replaced where they stand: no item added or lost.
  ASSERT_EQ(words.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(words.at(i), before[i]) << i;
    EXPECT_EQ(words.at(i)->firstWord, 30 + i) << i;
    EXPECT_EQ(words.at(i)->twoWord, 40 + i) << i;
  }
  // One change for each index, carrying the new pair, and no add or remove around it.
  EXPECT_EQ(events, (std::vector<std::string>{"change 0:30", "change 1:31", "change 2:32"}));
  // The replaced pairs are let go.
  EXPECT_EQ(d.decoder.tracked_references(), trackedBefore);
}

TEST(StateDecoder, RefusesHostilePatchesWithoutNotifying) {
  Decoded d;
  const auto player = d.state->players->get("session1");
  const auto point = player->painting->at(0)->points->at(0);
  const auto players = static_cast<std::uint8_t>(d.state->players->ref_id());
  const auto playerRef = static_cast<std::uint8_t>(player->ref_id());
  const auto pointRef = static_cast<std::uint8_t>(point->ref_id());
  // The ids are written into the patches below as single bytes, which works only while they are
  // under 0x80; larger numbers take another form in the encoding.
  ASSERT_LT(pointRef, 0x80);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"unknown reference", {255, 120}},
      {"record of the wrong type", {255, players, 128, 9, 0xa1, 'k', 0}},
      {"collection in place of a record", {255, players, 128, 9, 0xa1, 'k', playerRef, 0}},
      {"undeclared field", {0x3f, 0}},
      {"truncated float", {255, pointRef, 0x00, 0x01}},
      {"float one byte short", {255, pointRef, 0x00, 0x01, 0x02, 0x03}},
      {"string one byte short", {255, playerRef, 0x02, 0xa3, 'a', 'b'}},
      {"unknown type id", {255, players, 128, 9, 0xa1, 'k', 120, 213, 99}},
      {"invalid collection operation", {255, players, 7, 0}},
      {"replace at an unknown index", {255, players, 0, 50, 120}},
      {"string past the end", {255, playerRef, 0x02, 0xda, 0xff, 0xff, 'a'}},
      {"invalid number", {255, 0xc1}},
      {"negative reference id", {255, 0xff}},
  };
  // One counter for all listeners and all cases. It has to stay 0, so changes may be announced
  // only once a whole patch has been decoded.
  int notified = 0;
  d.state->on_change([&](const std::vector<DataChange>&) { ++notified; });
  player->on_change([&](const std::vector<DataChange>&) { ++notified; });
  d.state->players->on_add([&](const std::shared_ptr<Player>&, const std::string&) { ++notified; });
  // The same decoder takes each case in turn, so a refused patch must leave it able to refuse the
  // next.
  for (const auto& c : cases) {
    // Each case starts with a valid root change, which must not be reported either.
    std::vector<std::uint8_t> bytes = {0x00, 7};
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    const ExactBuffer exact(bytes);
    EXPECT_THROW(d.decoder.decode(exact.data(), exact.size()), ProtocolError) << c.what;
  }
  EXPECT_EQ(notified, 0);
}

TEST(StateDecoder, EveryCutOfARealPatchIsRefusedOrAppliedWithinBounds) {
  const std::string patch = tramzo::test::ReadVector("patch-append-points");
  std::size_t refused = 0;
  // Steps of 7 keep the number of runs down. A patch of 700 bytes would give 100 cuts, from 1 to
  // 694, and more than 50 of them would have to be refused.
  for (std::size_t cut = 1; cut < patch.size(); cut += 7) {
    // A new decoder for each cut, so that what one cut applied cannot affect the next.
    Decoded d;
    const ExactBuffer exact(patch.data(), cut);
    try {
      d.decoder.decode(exact.data(), exact.size());
    } catch (const ProtocolError&) {
      // Only ProtocolError counts as a refusal; an exception of another type leaves the loop and
      // fails the test.
      ++refused;
    }
  }
  // Most cuts fall inside a value; a few land between operations and are valid shorter patches.
  EXPECT_GT(refused, patch.size() / 7 / 2);
}

}  // namespace
