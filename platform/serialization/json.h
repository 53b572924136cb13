#pragma once
// Fills records from JSON replies through their field tables. Keys a reply lacks leave the
// member at its default, keys a record lacks are ignored, a list is a JSON array and an
// optional number is empty when its key is absent or null. A value of the wrong type raises
// ParseError naming the field.
//
// Like the reader the game's back end was built against, a number may also arrive as text
// holding a number ("2500.00", as decimal fields often are sent) and text may arrive as a
// number; anything else of the wrong kind is refused.
//
// The text is read with simdjson's DOM parser (one per thread, its buffers kept between
// replies): a reply is read on the main thread between frames, and the initial data alone is
// tens of kilobytes.
#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/serialization/parse_error.h"
#include "platform/serialization/value_kinds.h"

namespace tramzo::serialization {

namespace json_detail {

using Element = simdjson::dom::element;
using Kind = simdjson::dom::element_type;

inline const char* kind_of(const Element& value) {
  switch (value.type()) {
    case Kind::NULL_VALUE:
      return "null";
    case Kind::OBJECT:
      return "an object";
    case Kind::ARRAY:
      return "an array";
    case Kind::STRING:
      return "text";
    case Kind::BOOL:
      return "true or false";
    default:
      return "a number";
  }
}

[[noreturn]] inline void wrong_kind(const char* expected, const Element& value) {
  throw ParseError(std::string("expected ") + expected + ", got " + kind_of(value));
}

template <class Int>
Int read_integer(const Element& value) {
  using Limits = std::numeric_limits<Int>;
  switch (value.type()) {
    case Kind::UINT64: {
      const std::uint64_t n = value.get_uint64().value_unsafe();
      if (n > static_cast<std::uint64_t>(Limits::max())) throw ParseError("number out of range");
      return static_cast<Int>(n);
    }
    case Kind::INT64: {
      const std::int64_t n = value.get_int64().value_unsafe();
      if (n < Limits::min() || n > Limits::max()) throw ParseError("number out of range");
      return static_cast<Int>(n);
    }
    case Kind::DOUBLE: {
      const double n = value.get_double().value_unsafe();
      if (!std::isfinite(n) || n != std::trunc(n)) throw ParseError("expected a whole number, got a fraction");
      if (n < static_cast<double>(Limits::min()) || n > static_cast<double>(Limits::max()))
        throw ParseError("number out of range");
      return static_cast<Int>(n);
    }
    case Kind::STRING: {
      const std::string text(value.get_string().value_unsafe());
      if constexpr (sizeof(Int) == 4)
        return parse_int32(text);
      else
        return parse_int64(text);
    }
    default:
      wrong_kind("a whole number", value);
  }
}

template <class Real>
Real read_real(const Element& value) {
  switch (value.type()) {
    case Kind::INT64:
    case Kind::UINT64:
    case Kind::DOUBLE:
      return static_cast<Real>(value.get_double().value_unsafe());
    case Kind::STRING: {
      const std::string text(value.get_string().value_unsafe());
      if constexpr (std::is_same_v<Real, float>)
        return parse_float(text);
      else
        return parse_double(text);
    }
    default:
      wrong_kind("a number", value);
  }
}

inline bool is_number(const Element& value) {
  const Kind kind = value.type();
  return kind == Kind::INT64 || kind == Kind::UINT64 || kind == Kind::DOUBLE;
}

// The reader's parser: one per thread, so that its buffers are reused from reply to reply.
inline simdjson::dom::parser& parser() {
  thread_local simdjson::dom::parser instance;
  return instance;
}

}  // namespace json_detail

template <class T>
void read_json(const simdjson::dom::element& value, T& out);

template <Described R>
void read_json_record(const simdjson::dom::element& value, R& out) {
  if (!value.is_object()) json_detail::wrong_kind("an object", value);
  const simdjson::dom::object object = value.get_object().value_unsafe();
  const DepthGuard nesting;
  for_each_field<R>([&](const auto& field) {
    simdjson::dom::element found;
    if (object.at_key(field.json_key).get(found) != simdjson::SUCCESS) return;
    try {
      read_json(found, out.*(field.member));
    } catch (const ParseError& error) {
      throw error.within(field.name);
    }
  });
}

template <class T>
void read_json(const simdjson::dom::element& value, T& out) {
  using json_detail::wrong_kind;
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_bool()) wrong_kind("true or false", value);
    out = value.get_bool().value_unsafe();
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    out = json_detail::read_integer<T>(value);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    out = json_detail::read_real<T>(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (value.is_string())
      out = std::string(value.get_string().value_unsafe());
    else if (json_detail::is_number(value))
      out = simdjson::to_string(value);
    else
      wrong_kind("text", value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    if (!value.is_string()) wrong_kind("a date-time text", value);
    out = parse_date_time(std::string(value.get_string().value_unsafe()));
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
    const simdjson::dom::array items = value.get_array().value_unsafe();
    out.reserve(items.size());
    std::size_t index = 0;
    for (const simdjson::dom::element each : items) {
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

namespace json_detail {

// The document of a JSON text; valid until the thread's next parse.
inline Element parse_document(std::string_view text) {
  Element document;
  const auto error = parser().parse(text.data(), text.size()).get(document);
  if (error == simdjson::DEPTH_ERROR)
    throw ParseError("not JSON (nested more than " + std::to_string(simdjson::DEFAULT_MAX_DEPTH) + " deep)");
  if (error != simdjson::SUCCESS) throw ParseError(std::string("not JSON (") + simdjson::error_message(error) + ")");
  return document;
}

}  // namespace json_detail

// Reads a JSON text into `out`. Malformed JSON and values of the wrong kind raise ParseError.
template <class T>
void read_json_text(std::string_view text, T& out) {
  read_json(json_detail::parse_document(text), out);
}

// Parses a whole reply text into a T (a record or a list of records); a wrong value's message
// starts with the record's name.
template <class T>
T parse_json(std::string_view text) {
  const simdjson::dom::element document = json_detail::parse_document(text);
  T result{};
  try {
    read_json(document, result);
  } catch (const ParseError& error) {
    throw error.within(xml_type_name<T>());
  }
  return result;
}

}  // namespace tramzo::serialization
