/*
 * Stores the chosen pen as five integers, with zero as the starting value of each; as no member is
 * optional, an absent key looks the same as a zero that was sent.
 */
#pragma once
#include <cstdint>

#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// The pen a player has selected.
struct PenModel {
  std::int32_t item = 0;
  std::int32_t type = 0;
  std::int32_t color = 0;
  // The only member here whose key, "charge_type", differs from its name.
  std::int32_t chargeType = 0;
  std::int32_t value = 0;

  bool operator==(const PenModel&) const = default;
};

constexpr auto describe(std::type_identity<PenModel>) {
  using R = PenModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("PenModel", field("item", &R::item), field("type", &R::type),
                                          field("color", &R::color),
                                          field("chargeType", "charge_type", &R::chargeType),
                                          field("value", &R::value));
}

}  // namespace Kavlo::Models
