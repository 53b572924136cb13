#pragma once
// The desktop's advert network with adverts that always load, after `seconds`: for tests about
// what the screens do with an advert once it has come.
#include <cstdint>
#include <memory>
#include <optional>

#include "backend/helpers/PlatformServices.h"
#include "platform/adverts/emulated_advert_network.h"

namespace test_support {

inline void UseAdvertsThatAlwaysLoad(double seconds = 0.2, std::optional<std::uint32_t> seed = std::nullopt) {
  platform::adverts::EmulationOptions options;
  options.min_load_seconds = options.max_load_seconds = seconds;
  options.failure_chance = 0;
  options.seed = seed;
  Kavlo::Helpers::PlatformServices::UseAdverts(std::make_unique<platform::adverts::EmulatedAdvertNetwork>(
      Kavlo::Helpers::PlatformServices::SteadyNow, options));
}

}  // namespace test_support
