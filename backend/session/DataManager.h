#pragma once
#include "backend/session/GameData.h"

namespace Project::Common::Controllers {

// Owner of the one session record of the process.
class DataManager {
 public:
  // The session; loaded from the session file on first use (see GameData::Load).
  static Kavlo::Helpers::GameData& gameData();

  // Makes `gameData` the session and saves it. Raises when the save fails (the record is
  // the session all the same).
  static void SetDb(Kavlo::Helpers::GameData gameData);

  // Makes a new default record the session and saves it over the file.
  static void ResetDb();

  // Drops the record held in memory, so the next gameData() reads the file again. For tests
  // and tools that point GameData::path elsewhere.
  static void Forget();

 private:
  static std::unique_ptr<Kavlo::Helpers::GameData> _gameData;
};

}  // namespace Project::Common::Controllers
