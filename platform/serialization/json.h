#pragma once
// Fills records from JSON replies through their field tables. Keys a reply lacks leave the
// member at its default, keys a record lacks are ignored, a list is a JSON array and an
// optional number is empty when its key is absent or null. A value of the wrong type raises
// ParseError naming the field.
//
// Like the reader the game's back end was built against, a number may also arrive as text
// holding a number ("2500.00", as decimal fields often are sent) and text may arrive as a
// number; anything else of the wrong kind is refused.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/serialization/parse_error.h"
#include "platform/serialization/value_kinds.h"

namespace tramzo::serialization {

namespace json_detail {

inline const char* kind_of(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string:
      return "text";
    case nlohmann::json::value_t::boolean:
      return "true or false";
    case nlohmann::json::value_t::binary:
      return "binary data";
    case nlohmann::json::value_t::discarded:
      return "nothing";
    default:
      return "a number";
  }
}

[[noreturn]] inline void wrong_kind(const char* expected, const nlohmann::json& value) {
  throw ParseError(std::string("expected ") + expected + ", got " + kind_of(value));
}

template <class Int>
Int read_integer(const nlohmann::json& value) {
  using Limits = std::numeric_limits<Int>;
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(Limits::max())) throw ParseError("number out of range");
    return static_cast<Int>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < Limits::min() || n > Limits::max()) throw ParseError("number out of range");
    return static_cast<Int>(n);
  }
  if (value.is_number_float()) {
    const double n = value.get<double>();
    if (!std::isfinite(n) || n != std::trunc(n)) throw ParseError("expected a whole number, got a fraction");
    if (n < static_cast<double>(Limits::min()) || n > static_cast<double>(Limits::max()))
      throw ParseError("number out of range");
    return static_cast<Int>(n);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if constexpr (sizeof(Int) == 4)
      return parse_int32(text);
    else
      return parse_int64(text);
  }
  wrong_kind("a whole number", value);
}

template <class Real>
Real read_real(const nlohmann::json& value) {
  if (value.is_number()) return static_cast<Real>(value.get<double>());
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if constexpr (std::is_same_v<Real, float>)
      return parse_float(text);
    else
      return parse_double(text);
  }
  wrong_kind("a number", value);
}

}  // namespace json_detail

template <class T>
void read_json(const nlohmann::json& value, T& out);

template <Described R>
void read_json_record(const nlohmann::json& value, R& out) {
  if (!value.is_object()) json_detail::wrong_kind("an object", value);
  const DepthGuard nesting;
  for_each_field<R>([&](const auto& field) {
    const auto found = value.find(field.json_key);
    if (found == value.end()) return;
    try {
      read_json(*found, out.*(field.member));
    } catch (const ParseError& error) {
      throw error.within(field.name);
    }
  });
}

template <class T>
void read_json(const nlohmann::json& value, T& out) {
  using json_detail::wrong_kind;
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) wrong_kind("true or false", value);
    out = value.get<bool>();
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    out = json_detail::read_integer<T>(value);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    out = json_detail::read_real<T>(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (value.is_string())
      out = value.get<std::string>();
    else if (value.is_number_integer() || value.is_number_unsigned())
      out = value.dump();
    else if (value.is_number_float())
      out = value.dump();
    else
      wrong_kind("text", value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    if (!value.is_string()) wrong_kind("a date-time text", value);
    out = parse_date_time(value.get_ref<const std::string&>());
  } else if constexpr (IsOptional<T>::value) {
    if (value.is_null()) {
      out.reset();
    } else {
      typename T::value_type inner{};
      read_json(value, inner);
      out = std::move(inner);
    }
  } else if constexpr (IsVector<T>::value) {
    using Item = typename T::value_type;
    out.clear();
    if (value.is_null()) return;  // a null list is an empty one
    if (!value.is_array()) wrong_kind("a list", value);
    out.reserve(value.size());
    std::size_t index = 0;
    for (const auto& each : value) {
      try {
        if constexpr (Described<Item>) {
          if (each.is_null()) {  // a null record in a list carries nothing: skip it
            ++index;
            continue;
          }
        } else if constexpr (std::is_same_v<Item, std::string>) {
          if (each.is_null()) {
            out.emplace_back();
            ++index;
            continue;
          }
        }
        Item item{};
        read_json(each, item);
        out.push_back(std::move(item));
      } catch (const ParseError& error) {
        throw error.within_item(index);
      }
      ++index;
    }
  } else {
    static_assert(Described<T>, "no JSON reading for this member type");
    if (value.is_null()) return;  // a null record where one is always held leaves the default
    read_json_record(value, out);
  }
}

// Parses a whole reply text into a T (a record or a list of records). Malformed JSON and
// values of the wrong kind raise ParseError; the message starts with the record's name.
template <class T>
T parse_json(std::string_view text) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& error) {
    throw ParseError(std::string("not JSON (") + error.what() + ")");
  }
  T result{};
  try {
    read_json(document, result);
  } catch (const ParseError& error) {
    throw error.within(xml_type_name<T>());
  }
  return result;
}

}  // namespace tramzo::serialization
