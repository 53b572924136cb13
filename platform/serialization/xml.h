#pragma once
// Writes records as XML and reads them back through their field tables, in the form of the
// .NET XML serializer: one child element per field, named after the field, in declaration
// order; a list is a wrapper whose items are elements named after the item type (or the name
// the table gives), a list in a list is "ArrayOf" + item type; null text and null records are
// left out and an absent optional number is written with xsi:nil="true".
//
// Reading takes elements in any order, ignores unknown ones and leaves the defaults of
// missing ones; a value that is not of its field's text form raises ParseError.
#include <array>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/serialization/parse_error.h"
#include "platform/serialization/value_kinds.h"
#include "platform/serialization/xml_writer.h"

namespace tramzo::serialization {

// ---- writing -------------------------------------------------------------------------------

template <class T>
void write_xml(XmlWriter& writer, std::string_view element, const T& value, std::string_view item_name = {});

template <Described R>
void write_xml_fields(XmlWriter& writer, const R& value) {
  for_each_field<R>([&](const auto& field) {
    if (field.in_file) write_xml(writer, field.name, value.*(field.member), field.item_name);
  });
}

template <class T>
void write_xml(XmlWriter& writer, std::string_view element, const T& value, std::string_view item_name) {
  if constexpr (std::is_same_v<T, bool>) {
    writer.text_element(element, format_bool(value));
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    writer.text_element(element, format_int(value));
  } else if constexpr (std::is_same_v<T, float>) {
    writer.text_element(element, format_float(value));
  } else if constexpr (std::is_same_v<T, double>) {
    writer.text_element(element, format_double(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    writer.text_element(element, value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    writer.text_element(element, format_date_time(value));
  } else if constexpr (IsOptional<T>::value) {
    using Inner = typename T::value_type;
    if (value)
      write_xml(writer, element, *value, item_name);
    else if constexpr (Scalar<Inner> && !std::is_same_v<Inner, std::string>)
      writer.nil_element(element);
    // null text and null records are left out
  } else if constexpr (IsVector<T>::value) {
    using Item = typename T::value_type;
    const std::string default_item = item_name.empty() ? xml_type_name<Item>() : std::string();
    const std::string_view item = item_name.empty() ? std::string_view(default_item) : item_name;
    writer.begin_element(element);
    for (const auto& each : value) write_xml(writer, item, each);
    writer.end_element(element);
  } else {
    static_assert(Described<T>, "no XML writing for this member type");
    writer.begin_element(element);
    write_xml_fields(writer, value);
    writer.end_element(element);
  }
}

// The whole document: declaration, root element named `root`, the record's fields inside.
template <Described R>
std::string to_xml_document(const R& value, std::string_view root) {
  std::string out;
  out.reserve(1 << 16);
  XmlWriter writer(out);
  writer.begin_document(root);
  write_xml_fields(writer, value);
  writer.end_document(root);
  return out;
}

// ---- reading -------------------------------------------------------------------------------

namespace xml_detail {

inline bool is_nil(const pugi::xml_node& node) {
  // Any prefix bound to the schema-instance namespace; files use "xsi".
  for (const auto& attribute : node.attributes()) {
    std::string_view name = attribute.name();
    const auto colon = name.find(':');
    if (colon != std::string_view::npos && name.substr(colon + 1) == "nil")
      return std::string_view(attribute.value()) == "true" || std::string_view(attribute.value()) == "1";
  }
  return false;
}

// Element name -> field index, built once per record type.
template <Described R>
const std::unordered_map<std::string_view, std::size_t>& field_index() {
  static const auto kIndex = [] {
    std::unordered_map<std::string_view, std::size_t> map;
    std::size_t i = 0;
    for_each_field<R>([&](const auto& field) {
      if (field.in_file) map.emplace(field.name, i);
      ++i;
    });
    return map;
  }();
  return kIndex;
}

inline std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace xml_detail

template <class T>
void read_xml(const pugi::xml_node& node, T& out, std::string_view item_name = {});

template <Described R>
void read_xml_fields(const pugi::xml_node& node, R& out) {
  const auto& index = xml_detail::field_index<R>();
  const DepthGuard nesting;
  for (auto child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const auto found = index.find(xml_detail::local_name(child));
    if (found == index.end()) continue;  // an element this build does not know
    with_field<R>(found->second, [&](const auto& field) {
      try {
        read_xml(child, out.*(field.member), field.item_name);
      } catch (const ParseError& error) {
        throw error.within(field.name);
      }
    });
  }
}

template <class T>
void read_xml(const pugi::xml_node& node, T& out, std::string_view item_name) {
  if constexpr (IsOptional<T>::value) {
    if (xml_detail::is_nil(node)) {
      out.reset();
    } else {
      typename T::value_type inner{};
      read_xml(node, inner, item_name);
      out = std::move(inner);
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = node.text().get();
  } else if constexpr (Scalar<T>) {
    const char* text = node.text().get();
    if constexpr (std::is_same_v<T, bool>)
      out = parse_bool(text);
    else if constexpr (std::is_same_v<T, std::int32_t>)
      out = parse_int32(text);
    else if constexpr (std::is_same_v<T, std::int64_t>)
      out = parse_int64(text);
    else if constexpr (std::is_same_v<T, float>)
      out = parse_float(text);
    else if constexpr (std::is_same_v<T, double>)
      out = parse_double(text);
    else
      out = parse_date_time(text);
  } else if constexpr (IsVector<T>::value) {
    using Item = typename T::value_type;
    out.clear();
    const std::string default_item = item_name.empty() ? xml_type_name<Item>() : std::string();
    const std::string_view item = item_name.empty() ? std::string_view(default_item) : item_name;
    std::size_t index = 0;  // position among the items in the file
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element || xml_detail::local_name(child) != item) continue;
      const bool nil = xml_detail::is_nil(child);
      try {
        if (!(Described<Item> && nil)) {  // a null record in a list carries nothing: skip it
          Item value{};
          if (!(std::is_same_v<Item, std::string> && nil)) read_xml(child, value);
          out.push_back(std::move(value));
        }
      } catch (const ParseError& error) {
        throw error.within_item(index);
      }
      ++index;
    }
  } else {
    static_assert(Described<T>, "no XML reading for this member type");
    if (xml_detail::is_nil(node)) return;  // a record that is always held keeps its default
    read_xml_fields(node, out);
  }
}

// Parses a whole document whose root element is `root` into a fresh R. Text that is not
// well-formed XML, a different root or a value of the wrong form raises ParseError.
template <Described R>
R from_xml_document(std::string_view text, std::string_view root) {
  pugi::xml_document document;
  const auto result =
      document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!result)
    throw ParseError(std::string("not well-formed XML (") + result.description() + " at byte " +
                     std::to_string(result.offset) + ")");
  const auto element = document.document_element();
  if (xml_detail::local_name(element) != root)
    throw ParseError("the root element is \"" + std::string(element.name()) + "\", not \"" + std::string(root) + "\"");
  R value{};
  try {
    read_xml_fields(element, value);
  } catch (const ParseError& error) {
    throw error.within(root);
  }
  return value;
}

}  // namespace tramzo::serialization
