/*
 * Converts between MessagePack bytes, MessageValue trees and JSON text. Decoding lets the msgpack
 * library unpack the bytes under fixed limits, then convert copies the result into values that own
 * their data. Encoding walks the tree with pack, where the library's packer and write_float append
 * to one ByteSink and so keep the bytes in order. The accessors do not throw on a wrong kind but
 * return false, zero or an empty text or container, which the recursive writers and find build on.
 */
#include "platform/room/message_value.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <msgpack.hpp>

#include "platform/room/errors.h"

namespace platform::room {
namespace {

// Limits for decoding. They apply to each array, map, text or binary value by itself, not to the
// message as a whole; kMaxBytes is 1048576.
constexpr std::size_t kMaxItems = 65536;
constexpr std::size_t kMaxBytes = 1u << 20;
constexpr std::size_t kMaxDepth = 32;

// The accessors return references, so a value of another kind needs a lasting empty object to
// refer to.
const std::string kEmptyText;
const MessageValue::ArrayItems kNoItems;
const MessageValue::MapItems kNoEntries;

void append_json_text(const std::string& text, std::string& out) {
  out += '"';
  // Read as unsigned, since bytes from 0x80 up would be negative in a signed char and be escaped
  // as control characters. UTF-8 text passes through byte by byte.
  for (const unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void append_json(const MessageValue& v, std::string& out) {
  switch (v.get_kind()) {
    case MessageValue::Kind::Nil:
      out += "null";
      break;
    case MessageValue::Kind::Boolean:
      out += v.as_bool() ? "true" : "false";
      break;
    case MessageValue::Kind::Integer:
      out += std::to_string(v.as_int());
      break;
    case MessageValue::Kind::Float32:
    case MessageValue::Kind::Float64: {
      const double d = v.as_double();
      // JSON has no notation for NaN or infinity.
      if (!std::isfinite(d)) {
        out += "null";
      } else {
        char buffer[32];
        // Nine significant digits are enough to restore a 32-bit float, but a 64-bit one may lose
        // digits: 1234567890.0 prints as 1.23456789e+09. A whole number such as 2.0 prints as 2.
        std::snprintf(buffer, sizeof buffer, "%.9g", d);
        out += buffer;
      }
      break;
    }
    case MessageValue::Kind::String:
      append_json_text(v.as_string(), out);
      break;
    case MessageValue::Kind::Binary: {
      out += '[';
      bool first = true;
      // Binary data becomes an array of numbers, so the bytes 0x01 0xff give [1,255].
      for (const unsigned char c : v.as_string()) {
        if (!first) out += ',';
        first = false;
        out += std::to_string(c);
      }
      out += ']';
      break;
    }
    case MessageValue::Kind::Array: {
      out += '[';
      bool first = true;
      for (const auto& item : v.items()) {
        if (!first) out += ',';
        first = false;
        append_json(item, out);
      }
      out += ']';
      break;
    }
    case MessageValue::Kind::Map: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.entries()) {
        if (!first) out += ',';
        first = false;
        if (key.is_string()) {
          append_json_text(key.as_string(), out);
        } else {
          // JSON keys must be text, so other keys are written as their own JSON in quotes. The
          // integer key 5 becomes "5" and can then coincide with a text key "5".
          append_json_text(key.to_json(), out);
        }
        out += ':';
        append_json(item, out);
      }
      out += '}';
      break;
    }
  }
}

// The output type the msgpack packer writes to. It refers to the caller's vector, which must
// outlive it.
struct ByteSink {
  std::vector<std::uint8_t>& out;
  void write(const char* data, std::size_t size) { out.insert(out.end(), data, data + size); }
};

// Floats are written as floats: the packer's own float writers turn whole numbers into integers
// (and misbehave at 2^64), while the protocol's messages carry 32-bit floats.
template <class Bits, class F>
void write_float(ByteSink& sink, std::uint8_t tag, F value) {
  // Bits must be the unsigned type of the same size as F, because the copy takes exactly sizeof
  // bits bytes.
  Bits bits;
  std::memcpy(&bits, &value, sizeof bits);
  char buffer[1 + sizeof bits];
  buffer[0] = static_cast<char>(tag);
  // MessagePack is big-endian, so the highest byte goes first whatever the host's order: 1.0f,
  // whose bits are 0x3f800000, is written as ca 3f 80 00 00.
  for (std::size_t i = 0; i < sizeof bits; ++i) {
    buffer[1 + i] = static_cast<char>((bits >> (8 * (sizeof bits - 1 - i))) & 0xff);
  }
  sink.write(buffer, sizeof buffer);
}

// The packer must write to the same sink that is passed beside it, or the floats would land
// outside the sequence.
void pack(msgpack::packer<ByteSink>& packer, ByteSink& sink, const MessageValue& v) {
  switch (v.get_kind()) {
    case MessageValue::Kind::Nil:
      packer.pack_nil();
      break;
    case MessageValue::Kind::Boolean:
      v.as_bool() ? packer.pack_true() : packer.pack_false();
      break;
    case MessageValue::Kind::Integer:
      // The packer picks the shortest encoding that fits, so 5 takes a single byte.
      packer.pack_int64(v.as_int());
      break;
    case MessageValue::Kind::Float32:
      write_float<std::uint32_t>(sink, 0xca, static_cast<float>(v.as_double()));
      break;
    case MessageValue::Kind::Float64:
      write_float<std::uint64_t>(sink, 0xcb, v.as_double());
      break;
    case MessageValue::Kind::String:
      packer.pack_str(static_cast<std::uint32_t>(v.as_string().size()));
      packer.pack_str_body(v.as_string().data(), static_cast<std::uint32_t>(v.as_string().size()));
      break;
    case MessageValue::Kind::Binary:
      packer.pack_bin(static_cast<std::uint32_t>(v.as_string().size()));
      packer.pack_bin_body(v.as_string().data(), static_cast<std::uint32_t>(v.as_string().size()));
      break;
    case MessageValue::Kind::Array:
      // The header holds only the count, so exactly that many items must follow; for a map it
      // counts pairs, not keys and values separately.
      packer.pack_array(static_cast<std::uint32_t>(v.items().size()));
      for (const auto& item : v.items()) pack(packer, sink, item);
      break;
    case MessageValue::Kind::Map:
      packer.pack_map(static_cast<std::uint32_t>(v.entries().size()));
      for (const auto& [key, item] : v.entries()) {
        pack(packer, sink, key);
        pack(packer, sink, item);
      }
      break;
  }
}

// Copies the library's object tree, whose texts and arrays are mere pointers, so it must run while
// their owner still exists. The depth of the recursion is bounded by the limit given to unpack.
MessageValue convert(const msgpack::object& o) {
  switch (o.type) {
    case msgpack::type::NIL:
      return {};
    case msgpack::type::BOOLEAN:
      return MessageValue::boolean(o.via.boolean);
    case msgpack::type::POSITIVE_INTEGER:
      // Integers above the signed 64-bit range become doubles and may lose their low bits: 2^64-1
      // turns into 2^64.
      if (o.via.u64 > static_cast<std::uint64_t>(INT64_MAX))
        return MessageValue::float64(static_cast<double>(o.via.u64));
      return MessageValue::integer(static_cast<std::int64_t>(o.via.u64));
    case msgpack::type::NEGATIVE_INTEGER:
      return MessageValue::integer(o.via.i64);
    case msgpack::type::FLOAT32:
      // The library keeps both float widths in f64; the separate kind lets the value be packed as
      // 32 bits again.
      return MessageValue::float32(static_cast<float>(o.via.f64));
    case msgpack::type::FLOAT64:
      return MessageValue::float64(o.via.f64);
    case msgpack::type::STR:
      return MessageValue::string(std::string(o.via.str.ptr, o.via.str.size));
    case msgpack::type::BIN:
      return MessageValue::binary(std::string(o.via.bin.ptr, o.via.bin.size));
    case msgpack::type::ARRAY: {
      MessageValue::ArrayItems items;
      items.reserve(o.via.array.size);
      for (std::uint32_t i = 0; i < o.via.array.size; ++i) items.push_back(convert(o.via.array.ptr[i]));
      return MessageValue::array(std::move(items));
    }
    case msgpack::type::MAP: {
      MessageValue::MapItems entries;
      entries.reserve(o.via.map.size);
      for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
        // Entries keep their order and repeated keys are not merged.
        entries.emplace_back(convert(o.via.map.ptr[i].key), convert(o.via.map.ptr[i].val));
      }
      return MessageValue::map(std::move(entries));
    }
    case msgpack::type::EXT:
      break;
  }
  // An extension value anywhere inside a message refuses the whole message.
  throw ProtocolError("unsupported MessagePack extension value");
}

}  // namespace

MessageValue MessageValue::object(std::vector<std::pair<std::string, MessageValue>> fields) {
  MapItems entries;
  entries.reserve(fields.size());
  for (auto& [key, value] : fields) entries.emplace_back(string(std::move(key)), std::move(value));
  return map(std::move(entries));
}

bool MessageValue::as_bool() const {
  if (const auto* b = std::get_if<bool>(&data_)) return *b;
  return false;
}

std::int64_t MessageValue::as_int() const {
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return *i;
  if (const auto* d = std::get_if<double>(&data_)) {
    // The bound lies just under 2^63, about 9.223e18, so the cast cannot overflow. 3.0 gives 3,
    // while 3.5 and infinity fall through to 0, so callers who must tell these from a real 0 need
    // to look at the kind.
    if (std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
  }
  return 0;
}

double MessageValue::as_double() const {
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  // Integers beyond 2^53 may be rounded here.
  if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
  return 0;
}

// Serves binary values as well as text; pack and append_json read both through it.
const std::string& MessageValue::as_string() const {
  if (const auto* s = std::get_if<std::string>(&data_)) return *s;
  return kEmptyText;
}

const MessageValue::ArrayItems& MessageValue::items() const {
  if (const auto* a = std::get_if<ArrayItems>(&data_)) return *a;
  return kNoItems;
}

const MessageValue::MapItems& MessageValue::entries() const {
  if (const auto* m = std::get_if<MapItems>(&data_)) return *m;
  return kNoEntries;
}

// A linear search that returns the first match among repeated keys. A value that is not a map has
// no entries and gives null. The pointer leads into this value and is valid only while the value
// exists unchanged.
const MessageValue* MessageValue::find(std::string_view key) const {
  for (const auto& [k, v] : entries()) {
    if (k.is_string() && k.as_string() == key) return &v;
  }
  return nullptr;
}

std::string MessageValue::to_json() const {
  std::string out;
  append_json(*this, out);
  return out;
}

// Appends after whatever the vector already holds, so a caller can write a prefix first.
void append_message_pack(const MessageValue& value, std::vector<std::uint8_t>& out) {
  ByteSink sink{out};
  msgpack::packer<ByteSink> packer(sink);
  pack(packer, sink, value);
}

std::vector<std::uint8_t> encode_message_pack(const MessageValue& value) {
  std::vector<std::uint8_t> out;
  append_message_pack(value, out);
  return out;
}

MessageValue decode_message_pack(const std::uint8_t* data, std::size_t size) {
  try {
    std::size_t offset = 0;
    // The order is array, map, text, binary, extension, depth.
    const msgpack::unpack_limit limit(kMaxItems, kMaxItems, kMaxBytes, kMaxBytes, kMaxBytes, kMaxDepth);
    msgpack::object_handle handle =
        msgpack::unpack(reinterpret_cast<const char*>(data), size, offset, nullptr, nullptr, limit);
    // unpack stops after one value and leaves offset behind it: the bytes 01 02 end with offset 1
    // and size 2, and are refused.
    if (offset != size) throw ProtocolError("trailing bytes after the MessagePack value");
    return convert(handle.get());
  } catch (const ProtocolError&) {
    // Without this clause the handler below would catch the error and put its own prefix before
    // the message.
    throw;
  } catch (const std::exception& e) {
    // The library's own errors, including the one for empty or cut-off input, reach the caller as
    // ProtocolError.
    throw ProtocolError(std::string("malformed MessagePack: ") + e.what());
  }
}

}  // namespace platform::room
