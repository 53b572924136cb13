/*
 * Defines the record of a worn avatar and the record of an avatar part on sale. Each has a
 * describe function that lists its members for serialization, pairing a member's name with a
 * second, snake-case name. A new member needs a line in that table as well as in the struct.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serialization/field_table.h"

namespace Models {

// The avatar a player wears: per part an optional number (empty when the part is not worn),
// a picture link and a colour.
struct AvatarModel {
  // An optional keeps "not worn" apart from a part whose number is 0.
  std::optional<std::int32_t> Brain;
  std::optional<std::string> BrainLink;
  std::optional<std::string> BrainColor;
  std::optional<std::int32_t> Eye;
  std::optional<std::string> EyeLink;
  std::optional<std::string> EyeColor;
  std::optional<std::int32_t> Glass;
  std::optional<std::string> GlassLink;
  std::optional<std::string> GlassColor;
  std::optional<std::int32_t> Mustache;
  std::optional<std::string> MustacheLink;
  std::optional<std::string> MustacheColor;
  std::optional<std::int32_t> Mouth;
  std::optional<std::string> MouthLink;
  // Spelled this way in the table below too, where its second name is the regular "mouth_color".
  // Renaming the member means changing the pointer there, while the second name can stay.
  std::optional<std::string> MmouthColor;

  // Compares all members, links and colours included. Two empty optionals are equal, but an empty
  // one differs from 0 or from an empty text.
  bool operator==(const AvatarModel&) const = default;
};

// The argument carries no data, only the type. Because AvatarModel belongs to this namespace, an
// unqualified call finds the function by argument-dependent lookup, so keep the two together.
constexpr auto describe(std::type_identity<AvatarModel>) {
  using R = AvatarModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "AvatarModel", field("Brain", "brain", &R::Brain), field("BrainLink", "brain_link", &R::BrainLink),
      field("BrainColor", "brain_color", &R::BrainColor), field("Eye", "eye", &R::Eye),
      field("EyeLink", "eye_link", &R::EyeLink), field("EyeColor", "eye_color", &R::EyeColor),
      field("Glass", "glass", &R::Glass), field("GlassLink", "glass_link", &R::GlassLink),
      field("GlassColor", "glass_color", &R::GlassColor), field("Mustache", "mustache", &R::Mustache),
      field("MustacheLink", "mustache_link", &R::MustacheLink),
      field("MustacheColor", "mustache_color", &R::MustacheColor), field("Mouth", "mouth", &R::Mouth),
      field("MouthLink", "mouth_link", &R::MouthLink), field("MmouthColor", "mouth_color", &R::MmouthColor));
}

// One avatar part that can be bought.
struct AvatarItemModel {
  // Plain numbers start at 0, so a value never filled in looks the same as a real 0; the texts
  // below can be empty instead.
  std::int32_t ID = 0;
  std::int32_t Price = 0;
  std::optional<std::string> PriceType;
  std::optional<std::string> Part;
  std::optional<std::string> URL;
  std::optional<std::string> Color;

  bool operator==(const AvatarItemModel&) const = default;
};

constexpr auto describe(std::type_identity<AvatarItemModel>) {
  using R = AvatarItemModel;
  using tramzo::serialization::field;
  // Not all second names follow from the member's: URL goes with "image_path", so look here before
  // assuming a name.
  return tramzo::serialization::record<R>("AvatarItemModel", field("ID", "id", &R::ID),
                                          field("Price", "price", &R::Price),
                                          field("PriceType", "price_type", &R::PriceType),
                                          field("Part", "part", &R::Part), field("URL", "image_path", &R::URL),
                                          field("Color", "color", &R::Color));
}

}  // namespace Models
