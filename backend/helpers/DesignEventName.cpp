/*
 * Checks and builds the colon-separated names of design events.
 */
#include "backend/helpers/DesignEventName.h"

#include <algorithm>

#include "backend/helpers/Helper.h"

namespace Kavlo::Helpers {

bool DesignEventName::IsValid(std::string_view name) {
  int parts = 0;
  std::size_t start = 0;
  std::string_view area;
  for (;;) {
    // With no further ":", find gives npos and min turns it into the length, which marks the last
    // part.
    const std::size_t end = std::min(name.find(':', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    // "Game:" fails here: after the colon, start equals the length, so the second part is empty.
    if (part.empty()) return false;
    if (parts++ == 0) area = part;
    if (end == name.size()) break;
    start = end + 1;
  }
  return parts >= FewestParts && parts <= MostParts && std::find(Areas.begin(), Areas.end(), area) != Areas.end();
}

std::string DesignEventName::Numbered(std::string_view part, std::int64_t count) {
  return std::string(part) + "_" + std::to_string(count);
}

std::string DesignEventName::Hint(std::string_view area, std::string_view preferenceKey) {
  return std::string(area) + ":" + Helper::underscoreToCamelCase(preferenceKey);
}

}  // namespace Kavlo::Helpers
