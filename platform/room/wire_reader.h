#pragma once
// Bounds-checked reading of the room protocol's primitive encodings (little-endian fixed-size
// numbers, MessagePack-style numbers and strings). Every read past the end throws ProtocolError.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/room/errors.h"

namespace platform::room {

class WireReader {
 public:
  WireReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool at_end() const { return offset_ >= size_; }
  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return size_ - offset_; }
  const std::uint8_t* current() const { return data_ + offset_; }
  std::uint8_t peek() const;

  std::uint8_t uint8();
  std::uint16_t uint16();
  std::uint32_t uint32();
  std::uint64_t uint64();
  float float32();
  double float64();
  // A MessagePack-style number: positive/negative fixint or a tagged int/uint/float.
  double number();
  // A Number that must be a whole number in [0, 2^32).
  std::uint32_t index();
  std::string string();
  // True when the next byte starts a non-empty string.
  bool next_is_string() const;
  void skip(std::size_t count);

 private:
  void need(std::size_t count) const;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace platform::room
