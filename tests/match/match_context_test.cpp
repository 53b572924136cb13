// The match context: its values before any match, and hooks that never reach a controller that
// has gone.
#include <gtest/gtest.h>

#include <vector>

#include "tests/match/match_fixture.h"

namespace {

using namespace match_test;

// Exercises the static state and hooks of MatchMakingController, which are reached through the
// class and not through a scene object. Callbacks are registered with a GameManager component as
// their owner, then raised, and what they record shows which of them ran. Owners are destroyed or
// left alive in between, so the tests pin down how long a registration lasts. Because the state is
// shared by all tests in the process, they depend on the reset in the fixture's SetUp and
// TearDown.
class MatchContext : public MatchFixture {};

TEST_F(MatchContext, BeforeAnyMatchThereIsNoRoomAndTheRoomKindHasItsDefaults) {
  EXPECT_EQ(MatchMakingController::_room, nullptr);
  EXPECT_EQ(MatchMakingController::State(), nullptr);
  EXPECT_FALSE(MatchMakingController::IsConnected);
  EXPECT_EQ(MatchMakingController::CompetitionTime, 60);
  EXPECT_EQ(MatchMakingController::SkipPrice, 12);
  EXPECT_TRUE(MatchMakingController::SkipIsEnable);
  EXPECT_TRUE(MatchMakingController::RoomID.empty());
  EXPECT_TRUE(GameManager::playersData.empty());
  EXPECT_FALSE(MatchMakingController::OnReconnect.IsSet());
}

TEST_F(MatchContext, HooksOfADestroyedRoundControllerAreNeitherRaisedNorKept) {
  std::vector<std::string> heard;
  auto install = [&](const char* name) {
    engine::Node& node = scene->create_node(name);
    auto& controller = node.add_component<GameManager>();
    // The lambda runs after install has returned, so it holds the name pointer by value; the
    // string literals passed in live as long as the program.
    MatchMakingController::OnReconnect.Set(controller, [&heard, name] { heard.push_back(std::string(name) + " reconnect"); });
    MatchMakingController::OnCompetitionStart.Set(controller, [&heard, name] { heard.push_back(std::string(name) + " start"); });
    MatchMakingController::OnCompetitionEnd.Set(controller, [&heard, name] { heard.push_back(std::string(name) + " end"); });
    MatchMakingController::OnReadyTimerChange.Set(
        controller, [&heard, name](std::uint8_t v) { heard.push_back(std::string(name) + " timer " + std::to_string(v)); });
    return &node;
  };
  auto raiseAll = [] {
    MatchMakingController::OnReconnect.Raise();
    MatchMakingController::OnCompetitionStart.Raise();
    MatchMakingController::OnCompetitionEnd.Raise();
    MatchMakingController::OnReadyTimerChange.Raise(2);
  };

  engine::Node* first = install("first");
  raiseAll();
  EXPECT_EQ(heard, (std::vector<std::string>{"first reconnect", "first start", "first end", "first timer 2"}));

  // The scene goes: nothing of it is called any more, and the hooks read as unset.
  heard.clear();
  first->destroy();
  // Frames are stepped between destroy and the raise, so nothing is claimed about hooks raised in
  // the same frame as the destroy.
  h_.step_frames();
  raiseAll();
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(MatchMakingController::OnReconnect.IsSet());
  EXPECT_FALSE(MatchMakingController::OnCompetitionEnd.IsSet());
  EXPECT_FALSE(MatchMakingController::OnReadyTimerChange.IsSet());

  // A newer controller's hooks are not cleared by an older one leaving after it registered.
  engine::Node& older = scene->create_node("older");
  auto& olderController = older.add_component<GameManager>();
  install("second");
  // The older controller registered nothing, so both this direct call and its destruction must
  // leave all four of the second's hooks in place.
  MatchMakingController::ClearHooksOf(olderController);
  older.destroy();
  h_.step_frames();
  raiseAll();
  EXPECT_EQ(heard, (std::vector<std::string>{"second reconnect", "second start", "second end", "second timer 2"}));
}

TEST_F(MatchContext, AHookMayReplaceItselfWhileItIsRaised) {
  engine::Node& node = scene->create_node("controller");
  auto& owner = node.add_component<GameManager>();
  int calls = 0;
  MatchMakingController::OnReconnect.Set(owner, [&] {
    ++calls;
    // The callback removes itself while it is still running. The second raise then finds nothing
    // to call, so the count stays at 1.
    MatchMakingController::OnReconnect.Clear();
  });
  MatchMakingController::OnReconnect.Raise();
  MatchMakingController::OnReconnect.Raise();
  EXPECT_EQ(calls, 1);
}

}  // namespace
