#pragma once
// A small streaming writer of indented XML, in the layout the .NET XML serializer produces:
// two-space indentation, "<name />" for empty elements, xsi:nil for absent optional values.
#include <string>
#include <string_view>

namespace tramzo::serialization {

class XmlWriter {
 public:
  explicit XmlWriter(std::string& out) : out_(out) {}

  // Writes the declaration and opens the root element with the namespace declarations that
  // xsi:nil needs.
  void beginDocument(std::string_view root);
  void endDocument(std::string_view root);

  void beginElement(std::string_view name);
  void endElement(std::string_view name);
  void textElement(std::string_view name, std::string_view text);
  void nilElement(std::string_view name);

 private:
  void closePendingStart();
  void indent();
  void escaped(std::string_view text);

  std::string& out_;
  int depth_ = 0;
  bool startPending_ = false;
};

}  // namespace tramzo::serialization
