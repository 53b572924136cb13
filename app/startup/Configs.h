#pragma once
#include <string_view>

namespace Project::Common::Scripts {

// Names the game puts into its own messages.
struct Configs {
  // The product name (the update dialog says which app wants updating).
  static constexpr std::string_view ProjectName = "ترامزو";
};

}  // namespace Project::Common::Scripts
