#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "backend/helpers/Observable.h"

namespace Kavlo::Helpers {
namespace {

TEST(Observable, RaisesOnEverySetEvenWhenTheValueIsEqual) {
  Observable<std::string> status("connected");
  std::vector<std::tuple<const Observable<std::string>*, std::string, std::string>> seen;
  status.OnChanged.connect([&](Observable<std::string>& source, const std::string& oldValue,
                               const std::string& newValue) { seen.emplace_back(&source, oldValue, newValue); });
  status.Value("connected");
  status.Value("disconnected");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_tuple(&status, std::string("connected"), std::string("connected")));
  EXPECT_EQ(seen[1], std::make_tuple(&status, std::string("connected"), std::string("disconnected")));
  EXPECT_EQ(status.Value(), "disconnected");
}

TEST(Observable, RemovedAndLateSubscribers) {
  Observable<int> value;
  EXPECT_EQ(value.Value(), 0);
  int first = 0, second = 0;
  const base::ListenerId token = value.OnChanged.connect([&](auto&, int, int) { ++first; });
  // A subscriber that unsubscribes the first while being told: this set still tells both.
  value.OnChanged.connect([&](auto&, int, int) {
    ++second;
    value.OnChanged.disconnect(token);
  });
  value.Value(1);
  value.Value(2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(Observable, ConversionsEqualityAndText) {
  Observable<int> a = 5;  // a plain value converts to a new holder
  Observable<int> b(5);
  Observable<int> c(6);
  EXPECT_EQ(static_cast<int>(a), 5);
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.Equals(&c));
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_EQ(a.ToString(), "5");
  EXPECT_EQ(Observable<std::string>("notStarted").ToString(), "notStarted");
}

}  // namespace
}  // namespace Kavlo::Helpers
