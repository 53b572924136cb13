/*
 * Carries the status, texts and coin number of a plain reply, and doubles as the shape in which a
 * failed request is read.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// The generic reply, and the body of every error reply.
struct KavloModel {
  // The texts are optional, so an absent one can be recognised. The coin number below has no such
  // state: a body without "coin" and one with "coin": 0 both give 0.
  std::optional<std::string> status;
  std::optional<std::string> description;
  std::optional<std::string> detail;
  std::int32_t coin = 0;

  bool operator==(const KavloModel&) const = default;
};

constexpr auto describe(std::type_identity<KavloModel>) {
  using R = KavloModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("KavloModel", field("status", &R::status),
                                          field("description", &R::description),
                                          field("detail", &R::detail), field("coin", &R::coin));
}

}  // namespace Kavlo::Models
