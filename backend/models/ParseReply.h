#pragma once
#include <string_view>

namespace Kavlo::Models {

// Reads a reply body into a new T: one of the reply records or a list of them (a JSON array).
// Keys the body lacks leave defaults, unknown keys are ignored; malformed JSON or a value of
// the wrong kind raises tramzo::serialization::ParseError naming the field.
// Available for every reply record of the back end and for lists of each of them.
template <class T>
T ParseReply(std::string_view body);

}  // namespace Kavlo::Models
