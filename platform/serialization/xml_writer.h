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
  void begin_document(std::string_view root);
  void end_document(std::string_view root);

  void begin_element(std::string_view name);
  void end_element(std::string_view name);
  void text_element(std::string_view name, std::string_view text);
  void nil_element(std::string_view name);

 private:
  void close_pending_start();
  void indent();
  void escaped(std::string_view text);

  std::string& out_;
  int depth_ = 0;
  bool start_pending_ = false;
};

}  // namespace tramzo::serialization
