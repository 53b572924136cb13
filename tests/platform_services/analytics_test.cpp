/*
 * Calls the analytics service on a fake clock and reads back the records it leaves in a sink. Two
 * tables drive the bulk of it: one of accepted calls with the fields they must write, one of
 * refused calls with the reason they must give. A refusal is itself a record, of kind "rejected",
 * rather than an exception. The remaining tests cover remote configuration, timers, custom
 * dimensions, the JSON lines file of a run and the reader of remote values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "platform/analytics/emulated_analytics.h"
#include "tests/support/temp_dir.h"

namespace platform::analytics {
namespace {

namespace fs = std::filesystem;

// Members are built in the order declared, so sink_ and clock_ have to stay above analytics_,
// which takes both. The last argument holds the remote configuration values that become readable
// after initialize().
class Analytics : public ::testing::Test {
 protected:
  std::shared_ptr<MemorySink> sink_ = std::make_shared<MemorySink>();
  engine::FakeClock clock_{1'700'000'000'000'000};
  EmulatedAnalytics analytics_{sink_, [this] { return clock_.now(); }, {{"scoring_type", "2"}}};

  // Expects exactly one record of this service and kind. The reference points into records_, which
  // the next call replaces, so it must not be kept across calls. A function that returns a value
  // cannot use ASSERT, so when nothing is found a blank record is added: front() stays valid and
  // the test fails instead of crashing.
  const AnalyticsRecord& only(std::string_view service, std::string_view kind) {
    records_ = sink_->of(service, kind);
    EXPECT_EQ(records_.size(), 1u) << service << " " << kind;
    if (records_.empty()) records_.push_back({});
    return records_.front();
  }

 private:
  std::vector<AnalyticsRecord> records_;
};

// One accepted call and the record it must leave. Only the listed fields are compared, as text, so
// a record may carry others without failing.
struct CallCase {
  const char* name;
  std::function<void(AnalyticsService&)> call;
  const char* service;
  const char* kind;
  std::map<std::string, std::string> fields;
};

// GoogleTest finds this by argument lookup and prints the case's name on failure; without it the
// struct would be shown as raw bytes.
void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

class EveryOperation : public Analytics, public ::testing::WithParamInterface<CallCase> {};

// The record is looked up by service and kind because initialize() writes a record of its own, so
// the call's record is not alone in the sink.
TEST_P(EveryOperation, IsWrittenWithItsFields) {
  const CallCase& c = GetParam();
  analytics_.initialize();
  c.call(analytics_);
  const AnalyticsRecord& r = only(c.service, c.kind);
  // The clock stands still during the test, so the time must match exactly.
  EXPECT_EQ(r.time_us, clock_.now());
  // A missing field turns into "<absent>", so it fails with a readable difference and the key's
  // name.
  for (const auto& [key, value] : c.fields) EXPECT_EQ(r.text(key).value_or("<absent>"), value) << key;
}

// The expected texts also fix the number types. Design values, resource amounts and revenue prices
// are written as floating point, so 412 becomes "412.0", while a business amount stays whole, as
// "490000". The last argument makes each case's name part of the test name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Analytics, EveryOperation,
    ::testing::Values(
        CallCase{"design",
                 [](auto& a) { a.design_event("Game:Skip:Clicked"); },
                 "game",
                 "design",
                 {{"event_id", "Game:Skip:Clicked"}}},
        CallCase{"design_value",
                 [](auto& a) { a.design_event("Game:Info:TotalSendPointCount", 412); },
                 "game",
                 "design",
                 {{"event_id", "Game:Info:TotalSendPointCount"}, {"value", "412.0"}}},
        CallCase{"progression",
                 [](auto& a) { a.progression_start("Level_4"); },
                 "game",
                 "progression",
                 {{"status", "start"}, {"progression", "Level_4"}}},
        CallCase{"resource",
                 [](auto& a) {
                   a.resource_event({FlowType::Sink, "Coin", 150, "Service", "ChangeUsername"});
                 },
                 "game",
                 "resource",
                 {{"flow", "sink"},
                  {"currency", "Coin"},
                  {"amount", "150.0"},
                  {"item_type", "Service"},
                  {"item_id", "ChangeUsername"}}},
        CallCase{"ad",
                 [](auto& a) {
                   a.ad_event({AdAction::RewardReceived, AdType::RewardedVideo, "tapsell", "shop"});
                 },
                 "game",
                 "ad",
                 {{"action", "reward_received"},
                  {"ad_type", "rewarded_video"},
                  {"network", "tapsell"},
                  {"placement", "shop"}}},
        CallCase{"business",
                 [](auto& a) {
                   a.business_event({"IRR", 490000, "IAP", "coin_pack_2", "Shop"});
                 },
                 "game",
                 "business",
                 {{"currency", "IRR"},
                  {"amount", "490000"},
                  {"item_type", "IAP"},
                  {"item_id", "coin_pack_2"},
                  {"cart_type", "Shop"}}},
        CallCase{"error",
                 [](auto& a) { a.error_event(ErrorSeverity::Critical, "initial data failed"); },
                 "game",
                 "error",
                 {{"severity", "critical"}, {"message", "initial data failed"}}},
        CallCase{"dimension",
                 [](auto& a) { a.set_custom_dimension(2, "7"); },
                 "game",
                 "custom_dimension",
                 {{"slot", "2"}, {"value", "7"}}},
        CallCase{"attribution",
                 [](auto& a) { a.attribution_event("k3x9qa"); },
                 "attribution",
                 "event",
                 {{"token", "k3x9qa"}}},
        CallCase{"revenue",
                 [](auto& a) {
                   a.revenue_event({"purchase", 49000, "IRR", "tok-1"});
                 },
                 "revenue",
                 "revenue",
                 {{"name", "purchase"}, {"price", "49000.0"}, {"currency", "IRR"}, {"purchase_token", "tok-1"}}},
        CallCase{"recording",
                 [](auto& a) {
                   // Recording events are refused until a recording has started, so the start
                   // comes first. Only one record of kind "event" may result, so the start and the
                   // user must not be written under that kind.
                   a.start_session_recording("key-123");
                   a.set_recording_user("42");
                   a.recording_event("Tutorial:Loaded");
                 },
                 "recording",
                 "event",
                 {{"name", "Tutorial:Loaded"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused call with the exact reason expected. The initialize flag lets a case run against a
// service that was never initialised.
struct RejectCase {
  const char* name;
  bool initialize;
  std::function<void(AnalyticsService&)> call;
  const char* service;
  const char* reason;
};

void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }

class RefusedCall : public Analytics, public ::testing::WithParamInterface<RejectCase> {};

// Clearing the sink after initialize() removes the record that call writes. The single record left
// then shows both that the refusal was written and that the event itself was not.
TEST_P(RefusedCall, IsWrittenAsRejectedWithTheReason) {
  const RejectCase& c = GetParam();
  if (c.initialize) analytics_.initialize();
  sink_->clear();
  c.call(analytics_);
  ASSERT_EQ(sink_->records().size(), 1u);
  const AnalyticsRecord& r = sink_->records().front();
  EXPECT_EQ(r.service, c.service);
  EXPECT_EQ(r.kind, "rejected");
  EXPECT_EQ(r.text("reason"), c.reason);
}

// The cases sit close to each limit. "A:B:C:D:E:F" has six parts where five are allowed, the
// closing colon of "Shop:IAP:Purchased:" makes an empty fourth part, and 65 letters are one over
// the length. "ab cd1" has the right six characters, so only its space can be the reason.
INSTANTIATE_TEST_SUITE_P(
    Analytics, RefusedCall,
    ::testing::Values(RejectCase{"before_initialize", false, [](auto& a) { a.design_event("Game:Skip:Clicked"); },
                                 "game", "game analytics not initialised"},
                      RejectCase{"six_parts", true, [](auto& a) { a.design_event("A:B:C:D:E:F"); }, "game",
                                 "event id with more than 5 parts"},
                      RejectCase{"empty_part", true, [](auto& a) { a.design_event("Shop:IAP:Purchased:"); }, "game",
                                 "empty part in event id"},
                      RejectCase{"long_part", true, [](auto& a) { a.design_event("Game:" + std::string(65, 'x')); },
                                 "game", "event id part longer than 64 characters"},
                      RejectCase{"no_amount", true,
                                 [](auto& a) {
                                   // Zero is the boundary: the amount has to be above it, for a
                                   // source as for a sink.
                                   a.resource_event({FlowType::Source, "Coin", 0, "Gift", "x"});
                                 },
                                 "game", "amount must be above 0"},
                      RejectCase{"slot_four", true, [](auto& a) { a.set_custom_dimension(4, "x"); }, "game",
                                 "slot 4 is not 1 to 3"},
                      RejectCase{"short_token", true, [](auto& a) { a.attribution_event("abc"); }, "attribution",
                                 "event token must be 6 letters or digits"},
                      RejectCase{"token_with_space", true, [](auto& a) { a.attribution_event("ab cd1"); },
                                 "attribution", "event token must be 6 letters or digits"},
                      RejectCase{"recording_not_started", true, [](auto& a) { a.recording_event("Tutorial:Loaded"); },
                                 "recording", "session recording not started"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Analytics, RemoteConfigurationArrivesOnceAfterInitialize) {
  int told = 0;
  std::string seen;
  // Connected before initialize() so the signal cannot be missed. Reading the value inside the
  // handler checks that it is already in place when listeners are told.
  analytics_.remote_configs_updated.connect([&] {
    ++told;
    seen = analytics_.remote_config_value("scoring_type", "0");
  });
  EXPECT_FALSE(analytics_.remote_configs_ready());
  // The service was given "2" when built, but until it is ready a caller gets its own fallback.
  EXPECT_EQ(analytics_.remote_config_value("scoring_type", "0"), "0");
  analytics_.initialize();
  // A second call must not signal again, or listeners would apply the configuration twice.
  analytics_.initialize();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(seen, "2");
  EXPECT_EQ(analytics_.remote_config_value("unknown", "fallback"), "fallback");
}

// Times come back in milliseconds: 2 s before the pause and 1.5 s after it make 3500, and the 5 s
// between are left out. Stopping also ends the timer, so a second stop gives -1, the same as for a
// name never started. None of this needs initialize().
TEST_F(Analytics, TimersLeaveOutTheirPauses) {
  analytics_.start_timer("video");
  clock_.advance_seconds(2);
  analytics_.pause_timer("video");
  clock_.advance_seconds(5);
  analytics_.resume_timer("video");
  clock_.advance_seconds(1.5);
  EXPECT_EQ(analytics_.stop_timer("video"), 3500);
  EXPECT_EQ(analytics_.stop_timer("video"), -1);
  EXPECT_EQ(analytics_.stop_timer("never"), -1);
}

TEST_F(Analytics, CustomDimensionsGoOnLaterEventsAndTheRecordingKeyStaysOutOfTheLog) {
  analytics_.initialize();
  analytics_.design_event("Game:Skip:Clicked");
  // Slot 2 appears as the field "custom_02" on events written from here on; the design event
  // already written stays without it.
  analytics_.set_custom_dimension(2, "12");
  analytics_.design_event("Game:Clear:Clicked");
  analytics_.start_session_recording("secret-key-9");
  const auto design = sink_->of("game", "design");
  ASSERT_EQ(design.size(), 2u);
  EXPECT_FALSE(design[0].text("custom_02"));
  EXPECT_EQ(design[1].text("custom_02"), "12");
  // Searches the whole JSON line of every record, so the key would be found in whichever field it
  // turned up.
  for (const auto& r : sink_->records()) EXPECT_EQ(r.to_json_line().find("secret-key-9"), std::string::npos);
}

TEST(AnalyticsLog, EachRecordIsOneJsonLineAppendedToTheRunsFile) {
  const fs::path folder = test_support::temp_dir() / "analytics-log";
  // The sink appends, so a file left by an earlier run would add to the line count below.
  fs::remove_all(folder);
  const fs::path file = run_log_path(folder, 1'700'000'000'000'000);
  EXPECT_EQ(file.parent_path(), folder);
  // The name carries the run's start in UTC: 1'700'000'000 seconds is 2023-11-14 22:13:20.
  // Searching backwards from position 0 makes this a test of the beginning only, leaving the
  // ending open.
  EXPECT_EQ(file.filename().string().rfind("analytics-20231114-221320-", 0), 0u) << file;
  {
    // The block ends the service and its sink before the file is read, so nothing can still be
    // waiting to be written. The clock always gives 5, which is the time_us expected below.
    EmulatedAnalytics analytics(std::make_shared<JsonLinesSink>(file), [] { return std::int64_t{5}; });
    analytics.initialize();
    analytics.design_event("Welcome:Tutorial:ShowNextWords:NumberOfDrawings_3", 1);
    analytics.attribution_event("a1b2c3");
  }
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  // parse throws on anything but one complete JSON value, so a record spread over two lines would
  // fail here.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "initialize");
  EXPECT_EQ(lines[1]["event_id"], "Welcome:Tutorial:ShowNextWords:NumberOfDrawings_3");
  EXPECT_EQ(lines[1]["value"], 1.0);
  EXPECT_EQ(lines[1]["time_us"], 5);
  EXPECT_EQ(lines[2]["service"], "attribution");
  EXPECT_EQ(lines[2]["token"], "a1b2c3");
}

// Every value comes back as text, whatever its JSON type: 1 as "1" and true as "true". A file that
// does not exist gives an empty map instead of an error, unlike a malformed one.
TEST(RemoteValuesFile, TextsAndNumbersAreRead) {
  const fs::path file = test_support::temp_dir() / "remote_config_good.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read.
  std::ofstream(file) << R"({"scoring_type": 1, "label": "x", "on": true})";
  const RemoteValues values = read_remote_values(file);
  EXPECT_EQ(values.at("scoring_type"), "1");
  EXPECT_EQ(values.at("label"), "x");
  EXPECT_EQ(values.at("on"), "true");
  EXPECT_TRUE(read_remote_values(test_support::temp_dir() / "no-such-remote-config.json").empty());
}

TEST(RemoteValuesFile, AnythingButAnObjectOfValuesIsRefusedNamingTheFile) {
  // Three ways to be wrong: valid JSON that is not an object, an object whose value is itself an
  // object, and text that does not parse.
  for (const char* text : {"[1, 2]", "{\"scoring_type\": {\"x\": 1}}", "{broken"}) {
    const fs::path file = test_support::temp_dir() / "remote_config_bad.json";
    std::ofstream(file) << text;
    try {
      read_remote_values(file);
      // Reached only if the read did not throw. Any exception not derived from runtime_error
      // passes the handler and fails the test as well.
      ADD_FAILURE() << "read " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace platform::analytics
