#pragma once
// Bounds-checked reading of the room protocol's primitive encodings (little-endian fixed-size
// numbers, MessagePack-style numbers and strings). Every read past the end throws ProtocolError.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/room/Errors.h"

namespace platform::room {

class WireReader {
 public:
  WireReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return offset_ >= size_; }
  std::size_t Offset() const { return offset_; }
  std::size_t Remaining() const { return size_ - offset_; }
  const std::uint8_t* Current() const { return data_ + offset_; }
  std::uint8_t Peek() const;

  std::uint8_t Uint8();
  std::uint16_t Uint16();
  std::uint32_t Uint32();
  std::uint64_t Uint64();
  float Float32();
  double Float64();
  // A MessagePack-style number: positive/negative fixint or a tagged int/uint/float.
  double Number();
  // A Number that must be a whole number in [0, 2^32).
  std::uint32_t Index();
  std::string String();
  // True when the next byte starts a non-empty string.
  bool NextIsString() const;
  void Skip(std::size_t count);

 private:
  void Need(std::size_t count) const;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace platform::room
