/*
 * Appends indented XML straight to the caller's string. A start tag stays unclosed until the next
 * call shows whether the element has content, so each method that writes a child calls
 * closePendingStart first. Calls must nest: beginDocument, then matching beginElement and
 * endElement pairs, then endDocument. Names go out as given; only text is escaped.
 */
#include "platform/serialization/XmlWriter.h"

namespace tramzo::serialization {

void XmlWriter::beginDocument(std::string_view root) {
  out_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<";
  out_ += root;
  out_ +=
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
      " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
  startPending_ = true;
  // The root itself is not indented, so its children start at depth 1, two spaces in.
  depth_ = 1;
}

void XmlWriter::endDocument(std::string_view root) {
  // The root is closed like any element; no line break follows, as the .NET writer leaves it.
  endElement(root);
  out_.pop_back();
}

void XmlWriter::closePendingStart() {
  if (startPending_) {
    out_ += ">\n";
    startPending_ = false;
  }
}

void XmlWriter::indent() { out_.append(static_cast<std::size_t>(depth_) * 2, ' '); }

void XmlWriter::beginElement(std::string_view name) {
  closePendingStart();
  indent();
  out_ += '<';
  out_ += name;
  startPending_ = true;
  ++depth_;
}

void XmlWriter::endElement(std::string_view name) {
  // Lowered first so the end tag lines up with its start tag. A start still pending means nothing
  // was written inside, so the tag is closed in place.
  --depth_;
  if (startPending_) {
    out_ += " />\n";
    startPending_ = false;
    return;
  }
  indent();
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlWriter::textElement(std::string_view name, std::string_view text) {
  closePendingStart();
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

void XmlWriter::nilElement(std::string_view name) {
  closePendingStart();
  indent();
  out_ += '<';
  out_ += name;
  out_ += " xsi:nil=\"true\" />\n";
}

// Copies plain runs whole: for "a<b", "a" is appended at i = 1, then the entity, and the last
// append adds "b".
void XmlWriter::escaped(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool special = c == '&' || c == '<' || c == '>' || (c < 0x20 && c != '\n' && c != '\t');
    if (!special) continue;
    out_.append(text, plainFrom, i - plainFrom);
    plainFrom = i + 1;
    switch (c) {
      case '&': out_ += "&amp;"; break;
      case '<': out_ += "&lt;"; break;
      case '>': out_ += "&gt;"; break;
      default:
        // Carriage returns (and other control characters) as character references, so a
        // reader's line-end normalisation cannot change the text.
        out_ += "&#x";
        // No leading zero: 0x0D gives "&#xD;", 0x1F gives "&#x1F;".
        if (c >= 0x10) out_ += hex[c >> 4];
        out_ += hex[c & 0xF];
        out_ += ';';
    }
  }
  out_.append(text, plainFrom, std::string_view::npos);
}

}  // namespace tramzo::serialization
