#pragma once
#include <optional>
#include <string>

#include "platform/serialization/field_table.h"

namespace Project::Common::Models {

// The address list on the maker's web site: where the back end and the room server are.
struct ServerAddressModel {
  std::optional<std::string> Django;
  std::optional<std::string> Nodejs;

  bool operator==(const ServerAddressModel&) const = default;
};

constexpr auto describe(std::type_identity<ServerAddressModel>) {
  using R = ServerAddressModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("ServerAddressModel", field("Django", "django", &R::Django),
                                          field("Nodejs", "nodejs", &R::Nodejs));
}

}  // namespace Project::Common::Models
