// What a listener may do to the signal that is calling it, and what copies and ids promise.
#include "base/signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using base::ListenerId;
using base::Signal;

// Listeners A, B and C on one signal, in that order; A and C share an owner. The first time B
// is called it runs the case's action. Each call is logged as name and argument ("B1").
struct Listeners {
  std::unique_ptr<Signal<int>> signal = std::make_unique<Signal<int>>();
  Signal<int> other;  // what the assignment cases assign from
  std::map<char, ListenerId> ids;
  std::string log;
  std::function<void(Listeners&)> action;
  bool acted = false;
  const int owner = 0;

  explicit Listeners(std::function<void(Listeners&)> what) : action(std::move(what)) {
    listen('A', &owner);
    listen('B');
    listen('C', &owner);
  }
  void listen(char name, const void* by = nullptr) { listen(*signal, name, by); }
  void listen(Signal<int>& to, char name, const void* by = nullptr) {
    ids[name] = to.connect(
        [this, name](int n) {
          log += (log.empty() ? "" : " ") + std::string(1, name) + std::to_string(n);
          if (name == 'B' && !acted) {
            acted = true;
            action(*this);
          }
        },
        by);
  }
  void emit(int n) {
    if (signal) signal->emit(n);
  }
  std::size_t count() const { return signal ? signal->listener_count() : 0; }
};

struct Case {
  const char* name;
  std::function<void(Listeners&)> action;  // run by B during the first raising
  const char* first;                       // calls of the first raising (argument 1)
  const char* next;                        // calls of the raising after it (argument 3)
  std::size_t count;                       // listeners left after the first raising
  bool throws = false;
};

// GoogleTest's printer hook: a failing case shows its name, not its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }  // NOLINT(readability-identifier-naming)

const Case kCases[] = {
    {"Nothing", [](Listeners&) {}, "A1 B1 C1", "A3 B3 C3", 3},
    {"DisconnectsALaterOne", [](Listeners& r) { r.signal->disconnect(r.ids['C']); }, "A1 B1", "A3 B3", 2},
    {"DisconnectsAnEarlierOne", [](Listeners& r) { r.signal->disconnect(r.ids['A']); }, "A1 B1 C1", "B3 C3", 2},
    {"DisconnectsItself", [](Listeners& r) { r.signal->disconnect(r.ids['B']); }, "A1 B1 C1", "A3 C3", 2},
    {"DisconnectsByOwner", [](Listeners& r) { r.signal->disconnect_owner(&r.owner); }, "A1 B1", "B3", 1},
    {"Connects", [](Listeners& r) { r.listen('D'); }, "A1 B1 C1", "A3 B3 C3 D3", 4},
    {"ConnectsAndDisconnects",
     [](Listeners& r) {
       r.listen('D');
       r.signal->disconnect(r.ids['D']);
     },
     "A1 B1 C1", "A3 B3 C3", 3},
    {"Clears", [](Listeners& r) { r.signal->clear(); }, "A1 B1", "", 0},
    {"ClearsAndConnects",
     [](Listeners& r) {
       r.signal->clear();
       r.listen('D');
     },
     "A1 B1", "D3", 1},
    {"RaisesAgain", [](Listeners& r) { r.signal->emit(2); }, "A1 B1 A2 B2 C2 C1", "A3 B3 C3", 3},
    {"ConnectsAndRaisesAgain",
     [](Listeners& r) {
       r.listen('D');
       r.signal->emit(2);
     },
     "A1 B1 A2 B2 C2 D2 C1", "A3 B3 C3 D3", 4},
    {"DisconnectsALaterOneAndRaisesAgain",
     [](Listeners& r) {
       r.signal->disconnect(r.ids['C']);
       r.signal->emit(2);
     },
     "A1 B1 A2 B2", "A3 B3", 2},
    {"IsAssignedAnEmptySignal", [](Listeners& r) { *r.signal = Signal<int>(); }, "A1 B1", "", 0},
    {"IsAssignedAnotherSignal",
     [](Listeners& r) {
       r.listen(r.other, 'E');
       *r.signal = r.other;
     },
     "A1 B1", "E3", 1},
    {"DestroysTheSignal", [](Listeners& r) { r.signal.reset(); }, "A1 B1", "", 0},
    {"Throws", [](Listeners&) { throw std::runtime_error("listener failed"); }, "A1 B1", "A3 B3 C3", 3, true},
};

class WhileRaising : public testing::TestWithParam<Case> {};

TEST_P(WhileRaising, FollowsTheOneRule) {
  const Case& c = GetParam();
  Listeners run(c.action);
  if (c.throws) {
    EXPECT_THROW(run.emit(1), std::runtime_error);
  } else {
    run.emit(1);
  }
  EXPECT_EQ(run.log, c.first);
  EXPECT_EQ(run.count(), c.count);
  run.log.clear();
  run.emit(3);
  EXPECT_EQ(run.log, c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, WhileRaising, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Signal, ACopyKeepsTheListenersAndTheirIdsAndGoesItsOwnWay) {
  Signal<int> original;
  std::vector<std::string> calls;
  const ListenerId a = original.connect([&](int n) { calls.push_back("a" + std::to_string(n)); });
  const ListenerId b = original.connect([&](int n) { calls.push_back("b" + std::to_string(n)); });
  original.disconnect(a);
  original.connect([&](int n) { calls.push_back("c" + std::to_string(n)); });

  Signal<int> copy = original;
  EXPECT_EQ(copy.listener_count(), 2u);
  EXPECT_TRUE(copy.disconnect(b));  // the id made on the original names the copy's listener
  copy.emit(1);
  original.emit(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"c1", "b2", "c2"}));

  const ListenerId d = copy.connect([&](int) { calls.push_back("d"); });
  EXPECT_FALSE(original.disconnect(d));
  EXPECT_EQ(original.listener_count(), 2u);

  Signal<int> moved = std::move(copy);
  EXPECT_EQ(moved.listener_count(), 2u);
  EXPECT_TRUE(moved.disconnect(d));
}

TEST(Signal, IdsNeverRepeatAcrossSignals) {
  Signal<> added, removed;
  const ListenerId on_add = added.connect([] {});
  const ListenerId on_remove = removed.connect([] {});
  EXPECT_NE(on_add, 0u);
  EXPECT_NE(on_add, on_remove);
  // Removing one id from every signal of a set removes only its own listener.
  added.disconnect(on_add);
  EXPECT_FALSE(removed.disconnect(on_add));
  EXPECT_EQ(removed.listener_count(), 1u);
  EXPECT_FALSE(added.disconnect(on_add));
}

TEST(Signal, PassesReferencesThrough) {
  Signal<std::string&, const std::vector<int>&> signal;
  signal.connect([](std::string& text, const std::vector<int>& values) { text += std::to_string(values.size()); });
  signal.connect([](std::string& text, const std::vector<int>&) { text += "!"; });
  std::string text = "n=";
  signal.emit(text, {1, 2, 3});
  EXPECT_EQ(text, "n=3!");
}

}  // namespace
