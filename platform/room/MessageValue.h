#pragma once
// A MessagePack value as room messages carry it, with its encoding and a bounded decoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::room {

class MessageValue {
 public:
  enum class Kind { Nil, Boolean, Integer, Float32, Float64, String, Binary, Array, Map };
  using ArrayItems = std::vector<MessageValue>;
  using MapItems = std::vector<std::pair<MessageValue, MessageValue>>;

  MessageValue() = default;
  static MessageValue Boolean(bool value) { return MessageValue(Kind::Boolean, value); }
  static MessageValue Integer(std::int64_t value) { return MessageValue(Kind::Integer, value); }
  static MessageValue Float32(float value) { return MessageValue(Kind::Float32, static_cast<double>(value)); }
  static MessageValue Float64(double value) { return MessageValue(Kind::Float64, value); }
  static MessageValue String(std::string value) { return MessageValue(Kind::String, std::move(value)); }
  static MessageValue Binary(std::string bytes) { return MessageValue(Kind::Binary, std::move(bytes)); }
  static MessageValue Array(ArrayItems items) { return MessageValue(Kind::Array, std::move(items)); }
  static MessageValue Map(MapItems items) { return MessageValue(Kind::Map, std::move(items)); }
  // A map from text keys, in the given order.
  static MessageValue Object(std::vector<std::pair<std::string, MessageValue>> fields);

  Kind GetKind() const { return kind_; }
  bool IsNil() const { return kind_ == Kind::Nil; }
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Float32 || kind_ == Kind::Float64; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsMap() const { return kind_ == Kind::Map; }

  bool AsBool() const;
  std::int64_t AsInt() const;  // integers, and floats that hold a whole number; else 0
  double AsDouble() const;
  const std::string& AsString() const;  // text or binary; empty otherwise
  const ArrayItems& Items() const;      // empty unless an array
  const MapItems& Entries() const;      // empty unless a map
  // The value under a text key of a map, or null.
  const MessageValue* Find(std::string_view key) const;

  // JSON text of the value (binary as an array of numbers), for logs and record readers.
  std::string ToJson() const;

  friend bool operator==(const MessageValue& a, const MessageValue& b) {
    return a.kind_ == b.kind_ && a.data_ == b.data_;
  }

 private:
  template <class T>
  MessageValue(Kind kind, T data) : kind_(kind), data_(std::move(data)) {}
  Kind kind_ = Kind::Nil;
  std::variant<std::monostate, bool, std::int64_t, double, std::string, ArrayItems, MapItems> data_;
};

std::vector<std::uint8_t> EncodeMessagePack(const MessageValue& value);
void AppendMessagePack(const MessageValue& value, std::vector<std::uint8_t>& out);

// Decodes exactly one value filling [data, data + size). Throws ProtocolError on malformed or
// oversize input (containers above 65536 items, texts above 1 MiB, nesting deeper than 32).
MessageValue DecodeMessagePack(const std::uint8_t* data, std::size_t size);

}  // namespace platform::room
