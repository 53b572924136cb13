#pragma once
// Encoded states made by the real schema encoder (tests/fixtures/colyseus-room/vectors.js),
// shared by the tests, the fuzz targets and the benchmark.

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tramzo::test {

// The bytes of tests/fixtures/colyseus-room/vectors/NAME.hex.
inline std::string ReadVector(const std::string& name) {
  const std::string path = std::string(TRAMZO_SOURCE_DIR) + "/tests/fixtures/colyseus-room/vectors/" + name + ".hex";
  std::ifstream file(path);
  if (!file) throw std::runtime_error("missing vector " + path);
  std::string hex;
  file >> hex;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

}  // namespace tramzo::test
