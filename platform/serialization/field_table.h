#pragma once
// One table per record names each field once: its element name in XML files, its key in
// JSON replies and the member it fills. The JSON reader and the XML reader and writer all
// walk the same table, so a key is never spelled twice.
//
// A record type R opts in by declaring, in its own namespace (found by argument-dependent
// lookup):
//
//   constexpr auto describe(std::type_identity<R>) {
//     return tramzo::serialization::record<R>("R",
//         field("coin", &R::coin),                       // JSON key = element name
//         field("level", "lvl", &R::level),              // JSON key differs
//         field("rules", &R::rules).items("Rule"),       // list item element name
//         field("password", &R::password).not_in_file());  // JSON only, never in files
//   }
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tramzo::serialization {

template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;

  std::string_view name;      // element name in XML
  std::string_view json_key;  // key in JSON
  M R::*member;
  std::string_view item_name;  // element of each list item; empty: named after the item type
  bool in_file = true;         // false: read from JSON only, never written to or read from XML

  constexpr Field items(std::string_view item) const {
    Field copy = *this;
    copy.item_name = item;
    return copy;
  }
  constexpr Field not_in_file() const {
    Field copy = *this;
    copy.in_file = false;
    return copy;
  }
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view name, M R::*member) {
  return Field<R, M>{name, name, member, {}, true};
}
template <class R, class M>
constexpr Field<R, M> field(std::string_view name, std::string_view json_key, M R::*member) {
  return Field<R, M>{name, json_key, member, {}, true};
}

template <class R, class... Fields>
struct RecordDescription {
  std::string_view type_name;  // XML element of the record as a list item or a file root
  std::tuple<Fields...> fields;
  static constexpr std::size_t kSize = sizeof...(Fields);
};

template <class R, class... Fields>
constexpr RecordDescription<R, Fields...> record(std::string_view type_name, Fields... fields) {
  static_assert((std::is_same_v<typename Fields::Record, R> && ...),
                "every field of a record table must belong to that record");
  return RecordDescription<R, Fields...>{type_name, std::tuple<Fields...>{fields...}};
}

template <class T>
concept Described = requires {
  describe(std::type_identity<T>{});
};

template <Described T>
constexpr auto description_of() {
  return describe(std::type_identity<T>{});
}

// Calls fn(field) for every field of T's table, in declaration order.
template <Described T, class Fn>
constexpr void for_each_field(Fn&& fn) {
  constexpr auto description = description_of<T>();
  std::apply([&](const auto&... each) { (fn(each), ...); }, description.fields);
}

// Calls fn(field) for the field at a run-time index.
template <Described T, class Fn>
constexpr void with_field(std::size_t index, Fn&& fn) {
  constexpr auto description = description_of<T>();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((index == I ? (fn(std::get<I>(description.fields)), true) : false) || ...);
  }
  (std::make_index_sequence<description.kSize>{});
}

}  // namespace tramzo::serialization
