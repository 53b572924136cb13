/*
 * Models a message shown to the player, with its texts, an image and a row of buttons.
 * MessageButton comes first because MessageModel holds a vector of them and its comparison relies
 * on the button's own operator==.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// Url and prizeCode are separate optionals and nothing makes them exclusive, so code handling a
// button must cope with both, either or neither being set.
struct MessageButton {
  std::optional<std::string> text;
  std::optional<std::string> url;
  std::optional<std::string> prizeCode;

  bool operator==(const MessageButton&) const = default;
};

constexpr auto describe(std::type_identity<MessageButton>) {
  using R = MessageButton;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("MessageButton", field("text", &R::text), field("url", &R::url),
                                          field("prizeCode", "prize_code", &R::prizeCode));
}

// An operator message.
struct MessageModel {
  std::int32_t id = 0;
  std::optional<std::string> title;
  std::optional<std::string> description;
  // Read from "button_info"; a message without that key has an empty list, not an error.
  std::vector<MessageButton> buttons;
  std::optional<std::string> image;

  bool operator==(const MessageModel&) const = default;
};

constexpr auto describe(std::type_identity<MessageModel>) {
  using R = MessageModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("MessageModel", field("id", &R::id), field("title", &R::title),
                                          field("description", &R::description),
                                          field("buttons", "button_info", &R::buttons), field("image", &R::image));
}

}  // namespace Kavlo::Models
