/*
 * Checks how the player's session moves between memory and its XML file: first start, damaged
 * file, save and reload, failed save, and replacement of the whole record. The fixture gives each
 * test an emptied folder and no session in memory, so the first gameData() call has to go to disk.
 * Tests that call Forget() midway do it to make the next gameData() read the file again. The last
 * test leaves the file aside and looks up entries in the session's mini-game catalogue.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "platform/serialization/atomic_file.h"
#include "tests/backend/test_folder.h"
#include "tests/support/sample_session.h"

namespace Project::Common::Controllers {
namespace {

namespace fs = std::filesystem;
using Kavlo::Helpers::GameData;
using tramzo::serialization::read_whole_file;

// Points the session file into a fresh folder and forgets any session held in memory.
class SessionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = tramzo::testing::freshTestFolder();
    // The path is static and outlives a test, so setting it here also undoes the change made by
    // TheFileLivesInThePersistentDataFolder.
    GameData::path = folder_ / "data.xml";
    DataManager::Forget();
  }
  // The held session is shared by the whole process; without this, a later test could start with
  // this one's values.
  void TearDown() override { DataManager::Forget(); }

  fs::path file() const { return GameData::path; }
  // Bypasses GameData, so a test can plant text that is not a valid session.
  void write(const std::string& text) const {
    tramzo::serialization::replace_file_atomically(file(), text);
  }

  fs::path folder_;
};

TEST_F(SessionFile, FirstStartCreatesTheFileWithTheDefaultRecord) {
  ASSERT_FALSE(fs::exists(file()));
  const auto& session = DataManager::gameData();
  EXPECT_EQ(session.user.token, std::nullopt);
  EXPECT_TRUE(session.localData.isMusicOn);
  EXPECT_TRUE(session.localData.isSoundOn);
  EXPECT_TRUE(session.localData.wantShowRatings);
  EXPECT_EQ(session.user.color, "EDC000");
  EXPECT_EQ(session.config.RoomConnectionTimeout, 10);
  EXPECT_EQ(session.config.RoomReconnectTimeout, 2);
  EXPECT_EQ(session.config.RoomReconnectMaxTry, 3);
  ASSERT_TRUE(fs::exists(file()));
  // Comparing whole records also covers fields not listed above.
  EXPECT_EQ(GameData::FromXml(read_whole_file(file())), session);
  // += appends to the file name itself, giving data.xml.unreadable; / would name a child of
  // data.xml.
  EXPECT_FALSE(fs::exists(fs::path(file()) += ".unreadable"));  // nothing was there to keep
}

TEST_F(SessionFile, TheFileLivesInThePersistentDataFolder) {
  engine::set_persistent_data_path(folder_ / "device");
  // An empty path makes gameData() work out the location, so the persistent folder has to be set
  // first.
  GameData::path.clear();
  DataManager::gameData();
  EXPECT_EQ(GameData::path, folder_ / "device" / "data.xml");
  EXPECT_TRUE(fs::exists(folder_ / "device" / "data.xml"));
}

TEST_F(SessionFile, AnUnreadableFileGivesADefaultSessionAndIsKeptAside) {
  const std::string full = tramzo::samples::sampleSession({3, 2, 2, 4, 5}).ToXml();
  const std::string damaged[] = {
      full.substr(0, full.size() / 2),                    // the app died mid-write
      "",                                                 // nothing written at all
      "<Data><User><coin>12 coins</coin></User></Data>",  // edited by hand
  };
  for (const auto& text : damaged) {
    // Without this, the second and third texts would never be read, as the session from the round
    // before is still in memory.
    DataManager::Forget();
    write(text);
    // Created inside the loop and before the load, so the count of 1 belongs to this text alone.
    engine::LogCapture log;
    const auto& session = DataManager::gameData();
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "could not be read"), 1);
    EXPECT_EQ(session.user.coin, 0);
    EXPECT_EQ(session.user.username, std::nullopt);
    EXPECT_EQ(GameData::FromXml(read_whole_file(file())), session);  // the default record was saved
    // From the second round on, an older .unreadable file already exists and must give way to the
    // newest text.
    EXPECT_EQ(read_whole_file(fs::path(file()) += ".unreadable"), text);
  }
}

TEST_F(SessionFile, SaveAndLoadKeepTheSession) {
  auto& session = DataManager::gameData();
  session.user.coin = 4321;
  session.user.username = "Ali";
  session.localData.readedMessages.push_back(7);
  session.Save();

  DataManager::Forget();
  const auto& again = DataManager::gameData();
  EXPECT_EQ(again.user.coin, 4321);
  EXPECT_EQ(again.user.username, "Ali");
  EXPECT_EQ(again.localData.readedMessages, (std::vector<std::int32_t>{7}));
}

TEST_F(SessionFile, AFailedSaveRaisesAndKeepsThePreviousFile) {
  auto& session = DataManager::gameData();
  session.user.coin = 100;
  session.Save();
  const auto saved = read_whole_file(file());

  session.user.coin = 200;
  // A directory occupying the temporary file's name makes the save fail before data.xml is
  // touched: memory holds 200, the file still 100.
  fs::create_directory(tramzo::serialization::temporary_path_for(file()));  // the write cannot start
  EXPECT_THROW(session.Save(), std::system_error);
  EXPECT_EQ(read_whole_file(file()), saved);

  DataManager::Forget();
  EXPECT_EQ(DataManager::gameData().user.coin, 100);
}

TEST_F(SessionFile, SetDbAndResetDbReplaceTheSessionAndSaveIt) {
  DataManager::SetDb(tramzo::samples::sampleSession({2, 2, 2, 2, 5}));
  EXPECT_EQ(DataManager::gameData().user.username, "Ali");
  EXPECT_EQ(GameData::FromXml(read_whole_file(file())).user.token, DataManager::gameData().user.token);

  DataManager::ResetDb();
  EXPECT_EQ(DataManager::gameData().user.token, std::nullopt);
  EXPECT_TRUE(DataManager::gameData().Products.empty());
  EXPECT_EQ(GameData::FromXml(read_whole_file(file())), DataManager::gameData());
}

TEST_F(SessionFile, MiniGameLookupByIdOrByKinds) {
  auto& catalogue = DataManager::gameData().miniGameTypes;
  // Emptied so that the expected indexes 0 to 3 match the four entries added below.
  catalogue.clear();
  auto add = [&](std::int32_t id, std::int32_t brain, std::int32_t kind) {
    Kavlo::Models::MiniGameTypeModel miniGame;
    miniGame.id = id;
    miniGame.brainType = brain;
    miniGame.miniGameType = kind;
    catalogue.push_back(miniGame);
  };
  add(1, 2, 3);
  add(7, 1, 1);
  add(9, 2, 3);
  add(7, 5, 5);
  struct Case {
    std::int32_t id, brain, kind;
    int expectedIndex;  // -1: none
  } cases[] = {
      {-1, 2, 3, 0},    // by kinds: the first of two
      {7, -1, -1, 1},   // by id: the first of two
      {-1, -1, -1, -1}, // nothing asked
      {-1, 2, -1, -1},  // kinds need both
      {42, -1, -1, -1}, // no such id
      {9, 1, 1, 1},     // either rule: the entry with kinds 1/1 comes first
      {-1, 4, 4, -1},
  };
  for (const auto& c : cases) {
    // Pointers are compared, so the lookup must return the catalogue's own entry, not an equal
    // one. For {9, 1, 1}, index 1 matches by kinds before index 2 matches by id.
    const auto* found = GameData::getMiniGameTypeInfo(c.id, c.brain, c.kind);
    const auto* expected = c.expectedIndex < 0 ? nullptr : &catalogue[c.expectedIndex];
    EXPECT_EQ(found, expected) << c.id << " " << c.brain << " " << c.kind;
  }
}

}  // namespace
}  // namespace Project::Common::Controllers
