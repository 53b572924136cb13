#pragma once
// Writes records as XML and reads them back through their field tables, in the form of the
// .NET XML serializer: one child element per field, named after the field, in declaration
// order; a list is a wrapper whose items are elements named after the item type (or the name
// the table gives), a list in a list is "ArrayOf" + item type; null text and null records are
// left out and an absent optional number is written with xsi:nil="true".
//
// Reading takes elements in any order, ignores unknown ones and leaves the defaults of
// missing ones; a value that is not of its field's text form raises ParseError.
#include <pugixml.hpp>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/serialization/ParseError.h"
#include "platform/serialization/ValueKinds.h"
#include "platform/serialization/XmlWriter.h"

namespace tramzo::serialization {

// ---- writing -------------------------------------------------------------------------------

template <class T>
void writeXml(XmlWriter& writer, std::string_view element, const T& value, std::string_view itemName = {});

template <Described R>
void writeXmlFields(XmlWriter& writer, const R& value) {
  forEachField<R>([&](const auto& field) {
    if (field.inFile) writeXml(writer, field.name, value.*(field.member), field.itemName);
  });
}

template <class T>
void writeXml(XmlWriter& writer, std::string_view element, const T& value, std::string_view itemName) {
  if constexpr (std::is_same_v<T, bool>) {
    writer.textElement(element, formatBool(value));
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    writer.textElement(element, formatInt(value));
  } else if constexpr (std::is_same_v<T, float>) {
    writer.textElement(element, formatFloat(value));
  } else if constexpr (std::is_same_v<T, double>) {
    writer.textElement(element, formatDouble(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    writer.textElement(element, value);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    writer.textElement(element, formatDateTime(value));
  } else if constexpr (IsOptional<T>::value) {
    using Inner = typename T::value_type;
    if (value) writeXml(writer, element, *value, itemName);
    else if constexpr (Scalar<Inner> && !std::is_same_v<Inner, std::string>) writer.nilElement(element);
    // null text and null records are left out
  } else if constexpr (IsVector<T>::value) {
    using Item = typename T::value_type;
    const std::string defaultItem = itemName.empty() ? xmlTypeName<Item>() : std::string();
    const std::string_view item = itemName.empty() ? std::string_view(defaultItem) : itemName;
    writer.beginElement(element);
    for (const auto& each : value) writeXml(writer, item, each);
    writer.endElement(element);
  } else {
    static_assert(Described<T>, "no XML writing for this member type");
    writer.beginElement(element);
    writeXmlFields(writer, value);
    writer.endElement(element);
  }
}

// The whole document: declaration, root element named `root`, the record's fields inside.
template <Described R>
std::string toXmlDocument(const R& value, std::string_view root) {
  std::string out;
  out.reserve(1 << 16);
  XmlWriter writer(out);
  writer.beginDocument(root);
  writeXmlFields(writer, value);
  writer.endDocument(root);
  return out;
}

// ---- reading -------------------------------------------------------------------------------

namespace xml_detail {

inline bool isNil(const pugi::xml_node& node) {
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
const std::unordered_map<std::string_view, std::size_t>& fieldIndex() {
  static const auto index = [] {
    std::unordered_map<std::string_view, std::size_t> map;
    std::size_t i = 0;
    forEachField<R>([&](const auto& field) {
      if (field.inFile) map.emplace(field.name, i);
      ++i;
    });
    return map;
  }();
  return index;
}

inline std::string_view localName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace xml_detail

template <class T>
void readXml(const pugi::xml_node& node, T& out, std::string_view itemName = {});

template <Described R>
void readXmlFields(const pugi::xml_node& node, R& out) {
  const auto& index = xml_detail::fieldIndex<R>();
  const DepthGuard nesting;
  for (auto child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const auto found = index.find(xml_detail::localName(child));
    if (found == index.end()) continue;  // an element this build does not know
    withField<R>(found->second, [&](const auto& field) {
      try {
        readXml(child, out.*(field.member), field.itemName);
      } catch (const ParseError& error) {
        throw error.within(field.name);
      }
    });
  }
}

template <class T>
void readXml(const pugi::xml_node& node, T& out, std::string_view itemName) {
  if constexpr (IsOptional<T>::value) {
    if (xml_detail::isNil(node)) {
      out.reset();
    } else {
      typename T::value_type inner{};
      readXml(node, inner, itemName);
      out = std::move(inner);
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = node.text().get();
  } else if constexpr (Scalar<T>) {
    const char* text = node.text().get();
    if constexpr (std::is_same_v<T, bool>) out = parseBool(text);
    else if constexpr (std::is_same_v<T, std::int32_t>) out = parseInt32(text);
    else if constexpr (std::is_same_v<T, std::int64_t>) out = parseInt64(text);
    else if constexpr (std::is_same_v<T, float>) out = parseFloat(text);
    else if constexpr (std::is_same_v<T, double>) out = parseDouble(text);
    else out = parseDateTime(text);
  } else if constexpr (IsVector<T>::value) {
    using Item = typename T::value_type;
    out.clear();
    const std::string defaultItem = itemName.empty() ? xmlTypeName<Item>() : std::string();
    const std::string_view item = itemName.empty() ? std::string_view(defaultItem) : itemName;
    std::size_t index = 0;  // position among the items in the file
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element || xml_detail::localName(child) != item) continue;
      const bool nil = xml_detail::isNil(child);
      try {
        if (!(Described<Item> && nil)) {  // a null record in a list carries nothing: skip it
          Item value{};
          if (!(std::is_same_v<Item, std::string> && nil)) readXml(child, value);
          out.push_back(std::move(value));
        }
      } catch (const ParseError& error) {
        throw error.withinItem(index);
      }
      ++index;
    }
  } else {
    static_assert(Described<T>, "no XML reading for this member type");
    if (xml_detail::isNil(node)) return;  // a record that is always held keeps its default
    readXmlFields(node, out);
  }
}

// Parses a whole document whose root element is `root` into a fresh R. Text that is not
// well-formed XML, a different root or a value of the wrong form raises ParseError.
template <Described R>
R fromXmlDocument(std::string_view text, std::string_view root) {
  pugi::xml_document document;
  const auto result = document.load_buffer(text.data(), text.size(),
                                           pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!result)
    throw ParseError(std::string("not well-formed XML (") + result.description() + " at byte " +
                     std::to_string(result.offset) + ")");
  const auto element = document.document_element();
  if (xml_detail::localName(element) != root)
    throw ParseError("the root element is \"" + std::string(element.name()) + "\", not \"" +
                     std::string(root) + "\"");
  R value{};
  try {
    readXmlFields(element, value);
  } catch (const ParseError& error) {
    throw error.within(root);
  }
  return value;
}

}  // namespace tramzo::serialization
