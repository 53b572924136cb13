#pragma once
// The folder tests write their files into: TRAMZO_TEST_TMP (set by CTest), else the system's.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace test_support {

inline std::filesystem::path temp_dir() {
  const char* env = std::getenv("TRAMZO_TEST_TMP");
  std::filesystem::path dir = env ? env : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  return dir;
}

// A folder of this test process alone under temp_dir() (tests run in parallel processes).
inline std::filesystem::path own_temp_dir(const std::string& name) {
  std::filesystem::path dir = temp_dir() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace test_support
