#pragma once
// How the ranking page opens a player's profile. The profile dialog lives in another library,
// which hands its opener over here, so the ranking page does not depend on it.
#include <cstdint>
#include <functional>
#include <string>

namespace Kavlo::Controllers {

using ProfileOpener = std::function<void(std::int32_t userId, const std::string& fromWhere)>;

void UseRankingProfileOpener(ProfileOpener opener);
// Opens the profile of `userId`; `fromWhere` names the part of the page that was tapped.
void OpenRankingProfile(std::int32_t userId, const std::string& fromWhere);

}  // namespace Kavlo::Controllers
