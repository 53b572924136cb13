/*
 * Turns the session record into XML and back, and keeps it in one file. When reading fails with
 * one of the two caught error kinds, Load falls back to a default record installed through
 * DataManager. DataManager in turn calls Load and Save, so the order in which the session is set
 * and saved matters.
 */
#include "backend/session/GameData.h"

#include <system_error>

#include "backend/session/DataManager.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "platform/serialization/atomic_file.h"
#include "platform/serialization/parse_error.h"
#include "platform/serialization/xml.h"

namespace Kavlo::Helpers {

namespace serialization = tramzo::serialization;
using Project::Common::Controllers::DataManager;

std::filesystem::path GameData::path;

namespace {

constexpr std::string_view root = "Data";

}  // namespace

const std::filesystem::path& GameData::FilePath() {
  // Settled on first use and then kept, so a path set beforehand wins.
  if (path.empty()) path = engine::persistent_data_path() / "data.xml";
  return path;
}

std::string GameData::ToXml() const { return serialization::to_xml_document(*this, root); }

GameData GameData::FromXml(std::string_view text) { return serialization::from_xml_document<GameData>(text, root); }

void GameData::Save() const {
  const auto& file = FilePath();
  // A folder that could not be created makes the write below fail, so the error is not reported
  // here.
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  serialization::replace_file_atomically(file, ToXml());
}

GameData GameData::Load() {
  const auto& file = FilePath();
  std::string failure;
  try {
    return FromXml(serialization::read_whole_file(file));
  } catch (const serialization::ParseError& error) {
    failure = error.what();
  } catch (const std::system_error& error) {
    failure = error.what();
  }

  std::error_code missing;
  // No file at all is the normal first start and gets no warning.
  if (std::filesystem::exists(file, missing)) {
    // Keep what could not be read rather than overwrite it: it may still hold a player's
    // coins and progress worth recovering by hand.
    auto aside = file;
    aside += ".unreadable";
    std::error_code ignored;
    std::filesystem::rename(file, aside, ignored);
    engine::Log::warning("Session file " + file.string() + " could not be read (" + failure + "); kept as " +
               aside.string() + ", starting with a new session");
  }
  try {
    // SetDb installs the record before saving it, so even after a failed save gameData() below
    // finds a session and does not call Load again.
    DataManager::SetDb(GameData{});
  } catch (const std::exception& error) {
    // The game runs on with the new session in memory; the next save tries again.
    engine::Log::warning(std::string("New session could not be saved: ") + error.what());
  }
  return DataManager::gameData();
}

const Kavlo::Models::MiniGameTypeModel* GameData::getMiniGameTypeInfo(std::int32_t id, std::int32_t brainType,
                                                                       std::int32_t minigameType) {
  for (const auto& miniGame : DataManager::gameData().miniGameTypes) {
    // A row may match by id or by the type pair, and the first row matching either way wins; -1
    // switches a test off.
    if (id != -1 && miniGame.id == id) return &miniGame;
    if (brainType != -1 && minigameType != -1 && miniGame.brainType == brainType &&
        miniGame.miniGameType == minigameType)
      return &miniGame;
  }
  return nullptr;
}

}  // namespace Kavlo::Helpers
