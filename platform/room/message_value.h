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
  static MessageValue boolean(bool value) { return MessageValue(Kind::Boolean, value); }
  static MessageValue integer(std::int64_t value) { return MessageValue(Kind::Integer, value); }
  static MessageValue float32(float value) { return MessageValue(Kind::Float32, static_cast<double>(value)); }
  static MessageValue float64(double value) { return MessageValue(Kind::Float64, value); }
  static MessageValue string(std::string value) { return MessageValue(Kind::String, std::move(value)); }
  static MessageValue binary(std::string bytes) { return MessageValue(Kind::Binary, std::move(bytes)); }
  static MessageValue array(ArrayItems items) { return MessageValue(Kind::Array, std::move(items)); }
  static MessageValue map(MapItems items) { return MessageValue(Kind::Map, std::move(items)); }
  // A map from text keys, in the given order.
  static MessageValue object(std::vector<std::pair<std::string, MessageValue>> fields);

  Kind get_kind() const { return kind_; }
  bool is_nil() const { return kind_ == Kind::Nil; }
  bool is_number() const { return kind_ == Kind::Integer || kind_ == Kind::Float32 || kind_ == Kind::Float64; }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_map() const { return kind_ == Kind::Map; }

  bool as_bool() const;
  std::int64_t as_int() const;  // integers, and floats that hold a whole number; else 0
  double as_double() const;
  const std::string& as_string() const;  // text or binary; empty otherwise
  const ArrayItems& items() const;       // empty unless an array
  const MapItems& entries() const;       // empty unless a map
  // The value under a text key of a map, or null.
  const MessageValue* find(std::string_view key) const;

  // JSON text of the value (binary as an array of numbers), for logs and record readers.
  std::string to_json() const;

  friend bool operator==(const MessageValue& a, const MessageValue& b) {
    return a.kind_ == b.kind_ && a.data_ == b.data_;
  }

 private:
  template <class T>
  MessageValue(Kind kind, T data) : kind_(kind), data_(std::move(data)) {}
  Kind kind_ = Kind::Nil;
  std::variant<std::monostate, bool, std::int64_t, double, std::string, ArrayItems, MapItems> data_;
};

std::vector<std::uint8_t> encode_message_pack(const MessageValue& value);
void append_message_pack(const MessageValue& value, std::vector<std::uint8_t>& out);

// Decodes exactly one value filling [data, data + size). Throws ProtocolError on malformed or
// oversize input (containers above 65536 items, texts above 1 MiB, nesting deeper than 32).
MessageValue decode_message_pack(const std::uint8_t* data, std::size_t size);

}  // namespace platform::room
