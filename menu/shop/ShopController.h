#pragma once
// The shop page. Today only what the menu frame reads: which pen waits for a recharge.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace Kavlo::Controllers {

class ShopController : public engine::Component {
 public:
  // The pen in use ran out in a match and waits to be recharged; -1 when none does.
  static inline std::int32_t chargePenIndex = -1;

  static void reflect(engine::Reflection<ShopController>&) {}
};

}  // namespace Kavlo::Controllers
