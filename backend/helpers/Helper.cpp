/*
 * Stateless text helpers, plus one look-up in the session's mini-game list.
 */
#include "backend/helpers/Helper.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "backend/session/DataManager.h"

namespace Kavlo::Helpers {
namespace {

// Both conversions touch ASCII letters alone and ignore the locale, so keys come out alike on
// every device.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

engine::Color Helper::ConvertStringToColor(const std::optional<std::string>& color) {
  // Server records write colours without the "#".
  if (!color) return engine::Color::white();
  // A string that does not parse falls back to white, as null does.
  return engine::Color::parse("#" + *color).value_or(engine::Color::white());
}

// The separating space belongs to the later pieces, so a reward with experience but no coins
// starts with a space.
std::string Helper::GetPrizeText(const Kavlo::Models::RewardModel& reward) {
  std::string text;
  if (reward.coin != 0) text += "<sprite=0><color=orange>" + std::to_string(reward.coin);
  if (reward.xp != 0) text += " <sprite=3><color=blue>" + std::to_string(reward.xp);
  if (reward.sundry) text += " <sprite=2><color=black>" + *reward.sundry;
  return text;
}

std::string Helper::SeparatNumber(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "∞" : "-∞";
  const double rounded = std::round(number);  // halves away from zero
  // The largest double has 309 digits before the point, so the buffer holds any finite value.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(rounded));
  const std::string digits = buffer;
  std::string out;
  if (rounded < 0) out += '-';  // -0.4 rounds to a zero without sign
  // The first group takes the digits left over by threes: 1234567 has 7 digits, so lead is 1 and
  // the loop adds ",234" and ",567". With 6 digits lead is 3, which avoids a leading comma.
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, lead);
  for (std::size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits, i, 3);
  }
  return out;
}

// Capitalises each piece, then lowers the first letter: "FREE_COIN" becomes "FreeCoin", then
// "freeCoin". Empty pieces from doubled or outer underscores are skipped.
std::string Helper::underscoreToCamelCase(std::string_view name) {
  if (name.find('_') == std::string_view::npos) return std::string(name);
  std::string joined;
  joined.reserve(name.size());
  std::size_t start = 0;
  for (;;) {
    const auto end = name.find('_', start);
    const auto piece = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty()) {
      joined += upper(piece.front());
      for (char c : piece.substr(1)) joined += lower(c);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A name made of underscores alone leaves nothing to join and comes back as it is.
  if (joined.empty()) return std::string(name);
  joined.front() = lower(joined.front());
  return joined;
}

// The pointer leads into the session's own list, so do not keep it across a change to that list.
const Kavlo::Models::MiniGameTypeModel* Helper::FindMiniGameByID(std::int32_t miniGameID) {
  for (const auto& miniGame : Project::Common::Controllers::DataManager::gameData().miniGameTypes)
    if (miniGame.id == miniGameID) return &miniGame;
  return nullptr;
}

}  // namespace Kavlo::Helpers
