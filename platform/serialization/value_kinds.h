#pragma once
// Which kind of value a record member holds; shared by the JSON and XML codecs.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/serialization/field_table.h"
#include "platform/serialization/parse_error.h"
#include "platform/serialization/xsd_text.h"

namespace tramzo::serialization {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
concept Scalar = std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, DateTime>;

// Records nest records (a pack holds products that hold packs): hostile input could nest them
// deep enough to exhaust the stack, so reading refuses more than this many levels.
inline constexpr int kMaxRecordDepth = 64;

class DepthGuard {
 public:
  DepthGuard() {
    if (++depth() > kMaxRecordDepth) {
      --depth();
      throw ParseError("records nested more than " + std::to_string(kMaxRecordDepth) + " deep");
    }
  }
  ~DepthGuard() { --depth(); }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  static int& depth() {
    thread_local int level = 0;
    return level;
  }
};

// The XML schema's name of a value type: list items are elements of this name.
template <class T>
std::string xml_type_name() {
  if constexpr (std::is_same_v<T, bool>)
    return "boolean";
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return "int";
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return "long";
  else if constexpr (std::is_same_v<T, float>)
    return "float";
  else if constexpr (std::is_same_v<T, double>)
    return "double";
  else if constexpr (std::is_same_v<T, std::string>)
    return "string";
  else if constexpr (std::is_same_v<T, DateTime>)
    return "dateTime";
  else if constexpr (IsOptional<T>::value)
    return xml_type_name<typename T::value_type>();
  else if constexpr (IsVector<T>::value) {
    // A list inside a list: "ArrayOf" + the item type with a capital first letter.
    std::string item = xml_type_name<typename T::value_type>();
    if (!item.empty() && item[0] >= 'a' && item[0] <= 'z') item[0] = char(item[0] - 'a' + 'A');
    return "ArrayOf" + item;
  } else {
    static_assert(Described<T>, "no XML type name for this member type");
    return std::string(description_of<T>().type_name);
  }
}

}  // namespace tramzo::serialization
