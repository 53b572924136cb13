#include "backend/helpers/Helper.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "backend/session/DataManager.h"

namespace Kavlo::Helpers {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

engine::render::Color Helper::ConvertStringToColor(const std::optional<std::string>& color) {
  constexpr auto white = engine::render::colors::white;
  if (!color) return white;
  const std::string_view text = *color;
  int digits[8];
  for (std::size_t i = 0; i < text.size() && i < 8; ++i)
    if ((digits[i] = hexDigit(text[i])) < 0) return white;
  // Channel values 0..255, alpha opaque unless given.
  int channel[4] = {0, 0, 0, 255};
  switch (text.size()) {
    case 3:
    case 4:  // short forms: each digit doubled
      for (std::size_t i = 0; i < text.size(); ++i) channel[i] = digits[i] * 17;
      break;
    case 6:
    case 8:
      for (std::size_t i = 0; i < text.size() / 2; ++i) channel[i] = digits[2 * i] * 16 + digits[2 * i + 1];
      break;
    default:
      return white;
  }
  return {channel[0] / 255.f, channel[1] / 255.f, channel[2] / 255.f, channel[3] / 255.f};
}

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
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(rounded));
  const std::string digits = buffer;
  std::string out;
  if (rounded < 0) out += '-';  // -0.4 rounds to a zero without sign
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, lead);
  for (std::size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits, i, 3);
  }
  return out;
}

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
  if (joined.empty()) return std::string(name);
  joined.front() = lower(joined.front());
  return joined;
}

const Kavlo::Models::MiniGameTypeModel* Helper::FindMiniGameByID(std::int32_t miniGameID) {
  for (const auto& miniGame : Project::Common::Controllers::DataManager::gameData().miniGameTypes)
    if (miniGame.id == miniGameID) return &miniGame;
  return nullptr;
}

}  // namespace Kavlo::Helpers
