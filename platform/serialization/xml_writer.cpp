/*
 * Appends indented XML to a string the caller owns, call by call, with no tree in between. A start
 * tag is left without its closing bracket until the next call shows whether anything goes inside
 * it: start_pending_ carries that question between calls, and depth_ sets the indentation. Each
 * begin_element needs an end_element with the same name, as no stack of names is kept to check it.
 */
#include "platform/serialization/xml_writer.h"

namespace tramzo::serialization {

void XmlWriter::begin_document(std::string_view root) {
  out_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<";
  out_ += root;
  out_ +=
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
      " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
  start_pending_ = true;
  depth_ = 1;
}

void XmlWriter::end_document(std::string_view root) {
  // The root is closed like any element; no line break follows, as the .NET writer leaves it.
  end_element(root);
  // Both forms that end_element writes finish with a line feed, so the character removed here is
  // that one.
  out_.pop_back();
}

void XmlWriter::close_pending_start() {
  if (start_pending_) {
    out_ += ">\n";
    start_pending_ = false;
  }
}

void XmlWriter::indent() { out_.append(static_cast<std::size_t>(depth_) * 2, ' '); }

void XmlWriter::begin_element(std::string_view name) {
  close_pending_start();
  indent();
  out_ += '<';
  out_ += name;
  start_pending_ = true;
  ++depth_;
}

void XmlWriter::end_element(std::string_view name) {
  --depth_;
  if (start_pending_) {
    out_ += " />\n";
    start_pending_ = false;
    return;
  }
  indent();
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlWriter::text_element(std::string_view name, std::string_view text) {
  close_pending_start();
  indent();
  out_ += '<';
  out_ += name;
  if (text.empty()) {
    out_ += " />\n";
    return;
  }
  out_ += '>';
  escaped(text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlWriter::nil_element(std::string_view name) {
  close_pending_start();
  indent();
  out_ += '<';
  out_ += name;
  out_ += " xsi:nil=\"true\" />\n";
}

void XmlWriter::escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool special = c == '&' || c == '<' || c == '>' || (c < 0x20 && c != '\n' && c != '\t');
    if (!special) continue;
    // Copies the whole run before the special character: for "a&b" this adds "a", and the append
    // after the loop adds "b".
    out_.append(text, plain_from, i - plain_from);
    plain_from = i + 1;
    switch (c) {
      case '&':
        out_ += "&amp;";
        break;
      case '<':
        out_ += "&lt;";
        break;
      case '>':
        out_ += "&gt;";
        break;
      default:
        // Carriage returns (and other control characters) as character references, so a
        // reader's line-end normalisation cannot change the text.
        out_ += "&#x";
        // A leading zero is left out, so 0x0D becomes &#xD; while 0x1F becomes &#x1F;.
        if (c >= 0x10) out_ += kHex[c >> 4];
        out_ += kHex[c & 0xF];
        out_ += ';';
    }
  }
  out_.append(text, plain_from, std::string_view::npos);
}

}  // namespace tramzo::serialization
