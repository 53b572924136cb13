#include "backend/session/DataManager.h"

namespace Project::Common::Controllers {

using Kavlo::Helpers::GameData;

std::unique_ptr<GameData> DataManager::_gameData;

GameData& DataManager::gameData() {
  if (!_gameData) {
    auto loaded = GameData::Load();
    // Loading may already have made a new default record the session.
    if (!_gameData) _gameData = std::make_unique<GameData>(std::move(loaded));
  }
  return *_gameData;
}

void DataManager::SetDb(GameData gameData) {
  _gameData = std::make_unique<GameData>(std::move(gameData));
  _gameData->Save();
}

void DataManager::ResetDb() { SetDb(GameData{}); }

void DataManager::Forget() { _gameData.reset(); }

}  // namespace Project::Common::Controllers
