#pragma once
// Bytes copied into a heap block of exactly their size. A read one byte past the end then leaves
// the block, where the address sanitizer stops it; inside a vector's spare capacity or a longer
// buffer the same read would go unseen.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tramzo::test {

class ExactBuffer {
 public:
  ExactBuffer(const void* data, std::size_t size) : bytes_(new std::uint8_t[size]), size_(size) {
    if (size > 0) std::memcpy(bytes_.get(), data, size);
  }
  template <class Bytes>
  explicit ExactBuffer(const Bytes& bytes) : ExactBuffer(bytes.data(), bytes.size()) {}

  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_;
};

}  // namespace tramzo::test
