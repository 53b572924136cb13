/*
 * Decodes primitive values from a borrowed byte range, moving one offset forward as it goes.
 * Fixed-size reads check the remaining length, then assemble bytes low byte first; the tagged
 * readers number(), index() and string() consume a prefix byte and build on them. Multi-byte
 * values after a tag are thus little-endian too, unlike standard MessagePack. A failed tagged read
 * may leave the prefix consumed, so reading cannot simply resume after an exception.
 */
#include "platform/room/wire_reader.h"

#include <cmath>
#include <cstring>

namespace platform::room {

void WireReader::need(std::size_t count) const {
  // Comparing with the remainder avoids the overflow that offset_ + count could have. It relies on
  // offset_ never exceeding size_, which holds because reads advance only after this check.
  if (count > size_ - offset_) {
    throw ProtocolError("truncated data: " + std::to_string(count) + " bytes needed at offset " +
                        std::to_string(offset_) + " of " + std::to_string(size_));
  }
}

std::uint8_t WireReader::peek() const {
  need(1);
  return data_[offset_];
}

std::uint8_t WireReader::uint8() {
  need(1);
  return data_[offset_++];
}

std::uint16_t WireReader::uint16() {
  need(2);
  const std::uint16_t v = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
  offset_ += 2;
  return v;
}

std::uint32_t WireReader::uint32() {
  need(4);
  std::uint32_t v = 0;
  // Starts at the highest byte: 01 02 00 00 gives 0x0201, or 513.
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[offset_ + i];
  offset_ += 4;
  return v;
}

std::uint64_t WireReader::uint64() {
  const std::uint64_t low = uint32();
  // Separate statements fix the order of the two reads, which a single expression would leave
  // unspecified.
  const std::uint64_t high = uint32();
  return (high << 32) | low;
}

float WireReader::float32() {
  const std::uint32_t bits = uint32();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

double WireReader::float64() {
  const std::uint64_t bits = uint64();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

double WireReader::number() {
  const std::uint8_t prefix = uint8();
  if (prefix < 0x80) return prefix;
  switch (prefix) {
    case 0xca:
      return float32();
    case 0xcb:
      return float64();
    case 0xcc:
      return uint8();
    case 0xcd:
      return uint16();
    case 0xce:
      return uint32();
    case 0xcf:
      // A double holds integers exactly only up to 2^53, so larger 64-bit values are rounded.
      return static_cast<double>(uint64());
    case 0xd0:
      return static_cast<std::int8_t>(uint8());
    case 0xd1:
      return static_cast<std::int16_t>(uint16());
    case 0xd2:
      return static_cast<std::int32_t>(uint32());
    case 0xd3:
      return static_cast<double>(static_cast<std::int64_t>(uint64()));
    default:
      break;
  }
  // Negative fixint: 0xff gives -1 and 0xe0 gives -32.
  if (prefix > 0xdf) return static_cast<int>(prefix) - 0x100;
  throw ProtocolError("invalid number prefix " + std::to_string(prefix) + " at offset " + std::to_string(offset_ - 1));
}

std::uint32_t WireReader::index() {
  // Whole numbers first: they are nearly every index and reference id.
  if (offset_ < size_) {
    const std::uint8_t prefix = data_[offset_];
    if (prefix < 0x80) {
      ++offset_;
      return prefix;
    }
    if (prefix == 0xcc || prefix == 0xcd || prefix == 0xce) {
      ++offset_;
      return prefix == 0xcc ? uint8() : prefix == 0xcd ? uint16() : uint32();
    }
  }
  const double n = number();
  // Written as !(n >= 0) so that NaN is rejected too. A float 5.0 passes as 5, while 2.5 fails the
  // floor test.
  if (!(n >= 0) || n > 4294967295.0 || std::floor(n) != n) {
    throw ProtocolError("invalid index or reference id at offset " + std::to_string(offset_));
  }
  return static_cast<std::uint32_t>(n);
}

bool WireReader::next_is_string() const {
  if (at_end()) return false;
  const std::uint8_t prefix = data_[offset_];
  // The bound excludes 0xa0, the empty short string, which string() does accept.
  return (prefix > 0xa0 && prefix < 0xc0) || prefix == 0xd9 || prefix == 0xda || prefix == 0xdb;
}

std::string WireReader::string() {
  const std::uint8_t prefix = uint8();
  std::size_t length = 0;
  if (prefix >= 0xa0 && prefix < 0xc0)
    length = prefix & 0x1f;
  else if (prefix == 0xd9)
    length = uint8();
  else if (prefix == 0xda)
    length = uint16();
  else if (prefix == 0xdb)
    length = uint32();
  else
    throw ProtocolError("invalid string prefix " + std::to_string(prefix) + " at offset " +
                        std::to_string(offset_ - 1));
  // Checked before the copy, so a huge declared length throws instead of allocating.
  need(length);
  std::string text(reinterpret_cast<const char*>(data_ + offset_), length);
  offset_ += length;
  return text;
}

void WireReader::skip(std::size_t count) {
  need(count);
  offset_ += count;
}

}  // namespace platform::room
