/*
 * Holds one replaceable function that opens a profile and forwards ranking taps to it. Until one
 * is set, a tap only logs a warning.
 */
#include "menu/ranking/ProfileOpener.h"

#include "engine/core/log.h"

namespace Kavlo::Controllers {

namespace {
ProfileOpener& Opener() {
  // Built on first use, so it exists however early an opener is handed over.
  static ProfileOpener opener;
  return opener;
}
}  // namespace

void UseRankingProfileOpener(ProfileOpener opener) { Opener() = std::move(opener); }

void OpenRankingProfile(std::int32_t userId, const std::string& fromWhere) {
  engine::Log::info("ranking: profile of user " + std::to_string(userId) + " from " + fromWhere);
  if (Opener()) Opener()(userId, fromWhere);
  else engine::Log::warning("ranking: no profile dialog is connected");
}

}  // namespace Kavlo::Controllers
