// The remote "scoring_type" against developer mode and the session's own switch.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "tests/startup/startup_fixture.h"

namespace startup_test {
namespace {

struct RemoteCase {
  const char* name;
  bool developerMode;
  bool readFromRemoteConfig;
  std::optional<std::string> scoringType;  // nullopt: the service has no such value
  int before;
  int after;
};

class RemoteScoring : public StartupFixture, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteScoring, TakesTheRemoteValueUnlessTheTestersKeepTheirOwn) {
  const RemoteCase& c = GetParam();
  platform::analytics::RemoteValues values;
  if (c.scoringType) values["scoring_type"] = *c.scoringType;
  UseRemoteValues(values);
  Kavlo::Controllers::DeveloperMode::SetSource([on = c.developerMode] { return on; });
  // A returning player: the welcome screen goes to the menu and makes no request first.
  UseBackEnd("http://127.0.0.1:9");
  auto& data = DataManager::gameData();
  data.user.token = "returning";
  data.localData.tutorialIsCompleted = true;
  data.localData.readFromRemoteConfig = c.readFromRemoteConfig;
  data.remoteConfigs.scoringMethod = c.before;
  data.Save();
  DataManager::Forget();

  h_.load_scene("welcome");
  h_.step_frames(1);
  EXPECT_EQ(SessionOnDisk().remoteConfigs.scoringMethod, c.after);
}

// Each write of the session is flushed to disk, which a start-up should not pay for nothing.
TEST_F(StartupFixture, AnUnchangedRemoteScoringLeavesTheSessionFileAlone) {
  UseRemoteValues({{"scoring_type", "2"}});
  UseBackEnd("http://127.0.0.1:9");
  // A new player without a reachable back end: nothing else on the welcome screen writes.
  auto& data = DataManager::gameData();
  data.remoteConfigs.scoringMethod = 2;
  data.Save();
  DataManager::Forget();
  std::filesystem::last_write_time(GameData::path, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::hours(1));
  const auto written = std::filesystem::last_write_time(GameData::path);

  h_.load_scene("welcome");
  h_.step_frames(1);
  EXPECT_EQ(std::filesystem::last_write_time(GameData::path), written);
  EXPECT_EQ(SessionOnDisk().remoteConfigs.scoringMethod, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteScoring,
    ::testing::Values(RemoteCase{"Applied", false, true, "2", 0, 2},
                      RemoteCase{"DeveloperModeKeepsTypedValue", true, false, "2", 1, 1},
                      RemoteCase{"DeveloperModeReadingRemote", true, true, "2", 0, 2},
                      RemoteCase{"SwitchAloneDoesNotKeep", false, false, "2", 0, 2},
                      RemoteCase{"NotWholeNumber", false, true, "1.5", 1, 1},
                      RemoteCase{"NotANumber", false, true, "fast", 1, 1},
                      RemoteCase{"Negative", false, true, "-3", 1, -3},
                      RemoteCase{"MissingMeansZero", false, true, std::nullopt, 3, 0}),
    [](const ::testing::TestParamInfo<RemoteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startup_test
