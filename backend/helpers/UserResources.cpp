/*
 * Applies a change of coins, score and experience to the session, saves it, then reports the coins
 * to analytics. If the experience reaches the threshold, a level-up request follows, and its reply
 * overwrites level, experience and threshold and is saved again.
 */
#include "backend/helpers/UserResources.h"

#include <algorithm>

#include "backend/api/ServerApi.h"
#include "backend/helpers/PlatformServices.h"
#include "backend/helpers/RequestHost.h"
#include "backend/session/DataManager.h"
#include "engine/core/log.h"

namespace Kavlo::Helpers {

using Project::Common::Controllers::DataManager;

namespace {

// Analytics gets a positive amount with the direction in `flow`: -50 coins become a Sink of 50. A
// change of zero is not reported.
void Report(std::int32_t coins, const std::string& itemType, const std::string& itemId) {
  if (coins == 0) return;
  platform::analytics::ResourceEvent event;
  event.flow = coins > 0 ? platform::analytics::FlowType::Source : platform::analytics::FlowType::Sink;
  event.currency = "Coin";
  // Converted to double before the negation, since the smallest int32 has no positive counterpart.
  event.amount = coins > 0 ? coins : -static_cast<double>(coins);
  event.item_type = itemType;
  event.item_id = itemId;
  PlatformServices::Analytics().resource_event(event);
}

// Without a host no request goes out and `done` is not called.
void CheckForNextLevel(std::function<void()> done) {
  engine::Component* host = PersistentRequestHost();
  if (!host) return;
  Api::ServerApi::LevelUp(
      host,
      [done](std::int64_t, Models::LevelUpModel reply) {
        // Looked up again here, because the reply arrives later than the change that asked for it.
        auto& user = DataManager::gameData().user;
        if (user.level >= reply.level)
          engine::Log::info("Something About xp is not working correctly Or it is initial phase");
        // The back end's word on the level stands.
        user.level = reply.level;
        user.xp = reply.xp;
        user.next_xp = reply.nextXp;
        // Saved before `done`, so the callback sees the new level already stored.
        DataManager::gameData().Save();
        if (done) done();
      },
      [done](std::int64_t, std::string error, std::optional<Models::KavloModel>) {
        engine::Log::error("Retrofit Error on checkForNextLevel: " + error);
        if (done) done();
      });
}

}  // namespace

void UserResources::Change(std::int32_t coins, std::int32_t xp, std::int32_t score, const std::string& itemType,
                           const std::string& itemId, std::function<void()> onLevelChecked) {
  auto& data = DataManager::gameData();
  data.user.coin += coins;
  data.user.score += static_cast<float>(score);
  // Limits experience to 0 through 30: -5 gives 0 and 45 gives 30.
  const std::int32_t gained = std::min(std::max(xp, 0), kMostXpPerChange);
  data.user.xp += gained;
  // With 90 of 100, a gain of 12 makes 102 and asks for the level-up. A threshold of zero never
  // does. After a failed request the experience stays past the threshold, so the next gain asks
  // again.
  const bool levelDone = gained > 0 && data.user.next_xp > 0 && data.user.xp >= data.user.next_xp;
  data.Save();
  Report(coins, itemType, itemId);
  if (levelDone) CheckForNextLevel(std::move(onLevelChecked));
}

}  // namespace Kavlo::Helpers
